// The capture file: the name and type the user's choice gives, the replace and append
// questions, text captures appended or written anew, and bitmap captures that an independent
// reader (ImageMagick's identify) takes as BMP files of the screen's size.
#include "app/frame/CaptureFile.h"
#include "app/frame/CaptureScreen.h"
#include "app/frame/CaptureStrings.h"

#include "support/LibraryBoxes.h"
#include "terminal/CWSWnd.h"

#include "TestFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>

namespace app::ui {
namespace {

// The boxes the choice shows, answered from a script (the default button when it runs out).
std::deque<int> g_answers;
std::vector<std::pair<std::string, unsigned>> g_boxes;

int scriptedBox(const std::string &text, unsigned type, unsigned)
{
    g_boxes.emplace_back(text, type);
    if (g_answers.empty())
        return msgbox::kIdCancel;
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class CaptureChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCaptureStrings();
        dir = testFolder();
        g_answers.clear();
        g_boxes.clear();
        m_oldHandler = SetLibraryBoxHandler(scriptedBox);
    }
    void TearDown() override { SetLibraryBoxHandler(m_oldHandler); }

    // Runs the choice with the dialog answering path and filter.
    // The existing text file's question answers modeAnswer (none: cancelled), and notes the
    // mode it was preset to.
    bool choose(const std::string &path, int filterIndex)
    {
        return ChooseCaptureFile(
            capture, dir.string() + "/",
            [&](const CaptureDialogRequest &r) {
                request = r;
                return std::optional<CaptureDialogAnswer>({path, filterIndex});
            },
            [&](const std::string &asked, int preset) {
                modeAsks.push_back({asked, preset});
                return modeAnswer;
            });
    }

    std::filesystem::path dir;
    CaptureFile capture;
    CaptureDialogRequest request;
    std::optional<int> modeAnswer;
    std::vector<std::pair<std::string, int>> modeAsks;

private:
    LibraryBoxHandler m_oldHandler = nullptr;
};

TEST_F(CaptureChoice, ANameWithoutExtensionTakesTheFiltersAndACaseFreeExtensionPicksTheType)
{
    ASSERT_TRUE(choose((dir / "screen").string(), capture::kBitmapFilter));
    EXPECT_EQ(capture.m_strCaptureFile, (dir / "screen.bmp").string());
    EXPECT_TRUE(capture.m_bCaptureBitmap);
    EXPECT_EQ(capture.m_strCaptureFile.substr(capture.m_nFileNameOffset), "screen.bmp");

    ASSERT_TRUE(choose((dir / "SCREEN.TXT").string(), capture::kBitmapFilter));
    EXPECT_FALSE(capture.m_bCaptureBitmap);
    EXPECT_EQ(capture.m_strCaptureFile, (dir / "SCREEN.TXT").string());

    ASSERT_TRUE(choose((dir / "screen").string(), capture::kTextFilter));
    EXPECT_EQ(capture.m_strCaptureFile, (dir / "screen.txt").string());
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(CaptureChoice, TheDialogStartsFromTheKnownFileOrTheCaptureFolder)
{
    ASSERT_TRUE(choose((dir / "first").string(), capture::kTextFilter));
    EXPECT_EQ(request.initialFolder, dir.string() + "/");
    EXPECT_EQ(request.initialName, "");
    EXPECT_EQ(request.filterIndex, capture::kBitmapFilter);
    EXPECT_EQ(request.defaultExtension, "bmp");

    ASSERT_TRUE(choose((dir / "second.txt").string(), capture::kTextFilter));
    EXPECT_EQ(request.initialFolder, dir.string() + "/");
    EXPECT_EQ(request.initialName, "first.txt");
    EXPECT_EQ(request.filterIndex, capture::kTextFilter);
    EXPECT_EQ(request.defaultExtension, "txt");
    EXPECT_EQ(request.title, "Capture File");
}

TEST_F(CaptureChoice, OtherExtensionsAreRefusedAndNothingIsStored)
{
    ASSERT_TRUE(choose((dir / "keep.txt").string(), capture::kTextFilter));
    const CaptureFile before = capture;
    g_answers = {msgbox::kIdOk};
    EXPECT_FALSE(choose((dir / "screen.png").string(), capture::kBitmapFilter));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].first.find("png"), std::string::npos) << g_boxes[0].first;
    EXPECT_EQ(capture.m_strCaptureFile, before.m_strCaptureFile);
    EXPECT_EQ(capture.m_bCaptureBitmap, before.m_bCaptureBitmap);
}

TEST_F(CaptureChoice, DotsInFolderNamesAreNoExtension)
{
    std::filesystem::create_directories(dir / "v1.2");
    ASSERT_TRUE(choose((dir / "v1.2" / "screen").string(), capture::kBitmapFilter));
    EXPECT_EQ(capture.m_strCaptureFile, (dir / "v1.2" / "screen.bmp").string());
}

TEST_F(CaptureChoice, CancelledDialogChangesNothing)
{
    EXPECT_FALSE(ChooseCaptureFile(
        capture, dir.string(), [](const CaptureDialogRequest &) { return std::optional<CaptureDialogAnswer>(); },
        [](const std::string &, int) { return std::optional<int>(capture::kAppend); }));
    EXPECT_EQ(capture.m_strCaptureFile, "");
}

TEST_F(CaptureChoice, AnExistingBitmapIsReplacedOnlyWhenTheUserSaysYes)
{
    const std::string path = (dir / "old.bmp").string();
    std::ofstream(path) << "old";
    g_answers = {msgbox::kIdNo};
    EXPECT_FALSE(choose(path, capture::kBitmapFilter));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].first.find(path), std::string::npos);
    EXPECT_EQ(g_boxes[0].second & 0xF, msgbox::kYesNo);

    g_answers = {msgbox::kIdYes};
    EXPECT_TRUE(choose(path, capture::kBitmapFilter));
    EXPECT_EQ(capture.m_strCaptureFile, path);
}

TEST_F(CaptureChoice, AnExistingTextFileIsAppendedToOrOverwrittenAsAnswered)
{
    const std::string path = (dir / "log.txt").string();
    std::ofstream(path) << "old\n";

    modeAnswer = capture::kAppend;
    ASSERT_TRUE(choose(path, capture::kTextFilter));
    // Preset to the mode in force: overwrite at first, append once chosen.
    ASSERT_EQ(modeAsks.size(), 1u);
    EXPECT_EQ(modeAsks.back(), std::make_pair(path, int(capture::kOverwrite)));
    EXPECT_EQ(capture.m_nCaptureMode, capture::kAppend);
    ASSERT_FALSE(WriteCaptureText(capture, "first\n"));
    EXPECT_EQ(readFile(path), "old\nfirst\n");

    modeAnswer = capture::kOverwrite;
    ASSERT_TRUE(choose(path, capture::kTextFilter));
    EXPECT_EQ(modeAsks.back().second, capture::kAppend);
    EXPECT_EQ(capture.m_nCaptureMode, capture::kOverwrite);
    ASSERT_FALSE(WriteCaptureText(capture, "second\n"));
    EXPECT_EQ(readFile(path), "second\n");

    modeAnswer.reset();
    EXPECT_FALSE(choose(path, capture::kTextFilter));
    EXPECT_EQ(modeAsks.back().second, capture::kOverwrite);
    EXPECT_EQ(capture.m_nCaptureMode, capture::kOverwrite);
    EXPECT_TRUE(g_boxes.empty()) << "the question is the capture dialog, no message box";
}

TEST_F(CaptureChoice, AFileThatCannotBeWrittenIsReported)
{
    capture.m_strCaptureFile = (dir / "missing-folder" / "x.txt").string();
    EXPECT_TRUE(WriteCaptureText(capture, "x").has_value());
    EXPECT_TRUE(WriteCaptureBitmap((dir / "missing-folder" / "x.bmp").string(), QImage(4, 4, QImage::Format_RGB32))
                    .has_value());
}

TEST(CaptureScreen, TheScreenIsTextOneLinePerRow)
{
    terminal::CWSWnd screen(10, 3);
    const std::string hostBytes = "AB\xB3" "C";  // 0xB3: a vertical box line
    screen.WriteText(std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(hostBytes.data()), hostBytes.size()),
                     false);
    EXPECT_EQ(ScreenText(screen), "AB\u2502C\n\n\n");
}

TEST(CaptureScreen, ABitmapCaptureIsABmpFileOfThePicture)
{
    const std::filesystem::path path = testFolder() / "screen.bmp";
    QImage picture(123, 45, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_FALSE(WriteCaptureBitmap(path.string(), picture));
    const std::string command = "identify -format '%m %w %h' '" + path.string() + "' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = pclose(pipe);
    if (!read && status != 0)
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    // ImageMagick names the Windows 3 layout "BMP3".
    const std::string answer = line;
    EXPECT_TRUE(answer == "BMP 123 45" || answer == "BMP3 123 45") << answer;
}

} // namespace
} // namespace app::ui
