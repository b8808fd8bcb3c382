// The image window: its layout rules case by case, the image record's checks, pictures of any
// format decoded in memory (nothing beside the file), the window on a view with its mouse
// forwarding and a grab, and image records drawn on a page.
#include "platform/bytes.h"
#include "platform/paths.h"
#include "print/image/ImageConvert.h"
#include "print/image/ImageLayout.h"
#include "print/image/ImageRecord.h"
#include "print/image/ImageRecordDraw.h"
#include "print/image/ImageStrings.h"
#include "print/image/PictureFile.h"
#include "print/image/ui/CImgWnd.h"
#include "print/image/ui/CPrtTestDlg.h"
#include "tests/common/testprocess.h"
#include "UiTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using print::ImgOptions;

fs::path tempFile(const std::string &name) { return platform::paths::runtimeDir() / name; }

std::vector<uint8_t> readAll(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A picture made by ImageMagick, the independent writer of every format.
fs::path magick(const std::string &name, const std::string &picture)
{
    // ImageMagick picks the format from the extension of the name, so the caller chooses it there.
    const fs::path file = tempFile(name);
    // Starts as a failure, so that a run that sets no status is not taken for a success.
    int status = -1;
    orvextest::run("convert " + picture + " " + file.string() + " 2>&1", &status);
    EXPECT_EQ(status, 0) << picture;
    return file;
}

TEST(ImageLayout, TheCasesOfTheOptionBits)
{
    struct Case {
        const char *name;
        uint32_t options;
        QSize picture;
        QRect area;
        bool resize;
        QRect drawn;
    };
    // Fitting one side keeps the proportions: a height of 150 makes the width 300, and centring
    // leaves (400 - 300) / 2 = 50 at the left. Fitting both sides ignores the proportions, as 333
    // x 77 shows. On the page the same 50 is added to the rectangle's own left edge, 1000 + 50 =
    // 1050.
    const Case cases[] = {
        {"fit width", 0x100, {200, 100}, {0, 0, 400, 300}, true, {0, 0, 400, 200}},
        {"fit height, centre horizontally", 0x200 | 0x400, {200, 100}, {0, 0, 400, 150}, true, {50, 0, 300, 150}},
        {"centre horizontally only", 0x400, {200, 100}, {0, 0, 500, 300}, true, {150, 0, 200, 100}},
        {"fit both", 0x300, {200, 100}, {0, 0, 333, 77}, true, {0, 0, 333, 77}},
        {"centre both", 0xC00, {200, 100}, {0, 0, 300, 300}, true, {50, 100, 200, 100}},
        {"no option keeps the picture's size", 0, {200, 100}, {0, 0, 500, 300}, true, {0, 0, 200, 100}},
        // A printed picture is centred inside its own rectangle, not at the page's corner.
        {"centred on a page", 0x400 | 0x200, {200, 100}, {1000, 500, 400, 150}, true, {1050, 500, 300, 150}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImgOptions options = ImgOptions::Decode(c.options);
        // A left edge other than 0 marks the printed case, so a new window case in the table has
        // to start at x = 0.
        const bool onPage = c.area.left() != 0;
        const print::ImgLayout layout = print::LayOutImage(options, c.picture, c.area, onPage ? c.area : QRect(),
                                                           c.resize, onPage);
        EXPECT_EQ(layout.image, c.drawn);
    }
    // Natural size gives the window the content's size.
    const ImgOptions natural = ImgOptions::Decode(0x1000);
    // The area of 10 x 10 does not limit the window; the picture's 120 x 80 does.
    EXPECT_EQ(print::LayOutImage(natural, {120, 80}, {0, 0, 10, 10}, {}, true, false).windowClient, QSize(120, 80));
    EXPECT_FALSE(ImgOptions::Decode(0x100 | 0x400).centreH) << "centring counts only where nothing is fitted";
    EXPECT_EQ(ImgOptions::Decode(0x70).mediaFlags, 0x105u);
}

TEST(ImageLayout, RescalingFollowsTheCellSize)
{
    // QRect built from two points includes both corners, so x 80 to 159 is 80 wide. Times 10 / 8
    // that is 100 wide from 100, ending at 199; scaling the corner 159 itself would give only 198.
    EXPECT_EQ(print::RescaleRect(QRect(QPoint(80, 160), QPoint(159, 319)), {8, 16}, {10, 20}),
              QRect(QPoint(100, 200), QPoint(199, 399)));
    EXPECT_EQ(print::RescaleRect(QRect(80, 160, 320, 320), {8, 16}, {16, 32}), QRect(160, 320, 640, 640));
    // An old cell width of 0 would mean a division by zero, so the whole rectangle stays as it is,
    // even though the height could be scaled.
    EXPECT_EQ(print::RescaleRect(QRect(1, 2, 3, 4), {0, 16}, {10, 20}), QRect(1, 2, 3, 4));
}

// Builds the record's layout: options, four zero bytes, the rectangle, two zero bytes, the length
// at offset 26 and the body from offset 30. The length is a separate argument so that a test can
// state one that does not match the body.
std::vector<uint8_t> record(uint32_t options, QRect rect, std::span<const uint8_t> body, uint32_t length)
{
    std::vector<uint8_t> block;
    platform::LeWriter w(block);
    w.u32(options);
    w.zeros(4);
    w.u32(uint32_t(rect.x()));
    w.u32(uint32_t(rect.y()));
    w.u32(uint32_t(rect.width()));
    w.u32(uint32_t(rect.height()));
    w.zeros(2);
    w.u32(length);
    w.bytes(body);
    return block;
}

TEST(ImageRecord, TheLengthMustLieWithinTheBlock)
{
    std::string error;
    // Eight bytes of name with its closing zero, then 18 bytes of file information numbered 1 to
    // 18, together 26. The last one being 18 shows that the information starts right after the
    // zero.
    const uint8_t name[] = {'P', 'I', 'C', '.', 'B', 'M', 'P', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                            15, 16, 17, 18};
    const std::vector<uint8_t> block = record(0, {1, 2, 3, 4}, name, sizeof name); // the record points into it
    const auto byName = print::ImageRecord::Parse(block, error);
    ASSERT_TRUE(byName) << error;
    EXPECT_EQ(byName->hostName, "PIC.BMP");
    EXPECT_EQ(byName->hostInfo.size(), 18u);
    EXPECT_EQ(byName->hostInfo[17], 18);
    EXPECT_EQ(byName->height, 4);

    // One byte more than the body holds; the message gives the offset of the length field, not
    // that of the body.
    EXPECT_FALSE(print::ImageRecord::Parse(record(0x10000000, {}, name, sizeof name + 1), error));
    EXPECT_NE(error.find("length 27 at offset 26 exceeds the 26 bytes"), std::string::npos) << error;
    // 12 bytes leave only 4 after the name and its zero, short of the 18 that the file information
    // takes.
    EXPECT_FALSE(print::ImageRecord::Parse(record(0, {}, std::span(name, 12), 12), error)) << "no file information";
    // Only the options, 0x10000000 stored low byte first. A block this short is still accepted,
    // with the absent fields read as zero and so no data.
    const uint8_t few[] = {0x00, 0x00, 0x00, 0x10};
    const auto padded = print::ImageRecord::Parse(few, error);
    ASSERT_TRUE(padded);
    EXPECT_TRUE(padded->IsInline());
    EXPECT_TRUE(padded->data.empty());
}

// The fixture is itself the host that the windows report to, and it records their calls for the
// tests to compare. GoogleTest makes a new fixture for each test, so the records start empty, and
// a window local to a test is gone before its host.
class ImageWindow : public ::testing::Test, public print::ui::ImageWindowHost {
protected:
    static void SetUpTestSuite()
    {
        uitest::ensureApplication();
        print::RegisterImageStrings();
    }

    // Null until a test sets view; the mouse test does so before it creates its window.
    QWidget *MouseTarget() const override { return view; }
    void ReportMouseEvent(Qt::KeyboardModifiers, QPoint at, int button, int event) override
    {
        mouse.push_back({at, button, event});
    }
    void ImageWindowClosed(print::ui::CImgWnd *window) override { closed = window; }
    void ShowMessage(unsigned id, const std::string &file, const std::string &detail) override
    {
        // An empty detail still leaves the blank after the file name, which the printer test has
        // to include in the text it looks for.
        messages.push_back(std::to_string(id) + " " + file + " " + detail);
    }
    // No media here: the films of picture windows are the program's (media.PictureFilms).
    std::optional<uint32_t> PlayFilm(QWidget &, const std::filesystem::path &, uint32_t, std::string &error) override
    {
        error = "no media window";
        return std::nullopt;
    }
    // Nothing to stop, since PlayFilm() never hands out a number.
    void StopFilm(uint32_t) override {}

    struct Mouse {
        QPoint at;
        int button, event;
    };
    QWidget *view = nullptr;
    std::vector<Mouse> mouse;
    std::vector<std::string> messages;
    print::ui::CImgWnd *closed = nullptr;
};

TEST_F(ImageWindow, PicturesOfAnyFormatAreDecodedInMemory)
{
    const fs::path gif = magick("pic.gif", "-size 7x5 xc:red");
    const fs::path beside = fs::path(gif.string() + ".bmp");
    // This is the name a converter would likely choose for a temporary file beside the picture;
    // the text is 19 bytes long and must survive.
    std::ofstream(beside) << "the user's own file";
    print::CDib dib;
    std::string error;
    ASSERT_TRUE(print::LoadAnyPicture(gif, dib, error)) << error;
    QSize size;
    // Pixel (6, 4) is the last of the 7 x 5 picture, so the decoding has to reach the end.
    EXPECT_EQ(dib.MakeBitmap(size).pixel(6, 4), qRgb(255, 0, 0));
    EXPECT_EQ(size, QSize(7, 5));
    EXPECT_EQ(readAll(beside).size(), 19u) << "a file beside the picture is left alone";

    for (const char *format : {"png", "tif", "pcx", "jpg"}) {
        const fs::path file = magick(std::string("pic.") + format, "-size 9x4 xc:blue");
        EXPECT_TRUE(print::LoadAnyPicture(file, dib, error)) << format << ": " << error;
        // Only the size is compared, as JPEG does not keep colours exactly.
        EXPECT_EQ(dib.MakeBitmap(size).size(), QSize(9, 4)) << format;
    }
    const fs::path junk = tempFile("junk.xyz");
    std::ofstream(junk) << "no picture at all";
    EXPECT_FALSE(print::LoadAnyPicture(junk, dib, error));
    EXPECT_NE(error.find("junk.xyz"), std::string::npos);
}

TEST_F(ImageWindow, AWindowOverTheViewTakesThePicturesSizeAndPassesClicksOn)
{
    QWidget terminal;
    terminal.resize(640, 400);
    // Must be set before the window exists, because the window asks its host for the mouse target.
    view = &terminal;
    const fs::path png = magick("face.png", "-size 120x80 gradient:yellow-navy");
    print::ui::CImgWnd window(*this, {.number = 3, .fileName = png, .parent = &terminal, .x = 40, .y = 30});
    ASSERT_TRUE(window.HasContent()) << (messages.empty() ? "" : messages[0]);
    terminal.show();
    EXPECT_EQ(window.contentsRect().size(), QSize(120, 80)) << "options 0 without a size: natural size";
    const QImage picture = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
    // Grabbing only the contents rectangle leaves out the border, so pixel (0, 0) is the picture's
    // own first pixel.
    const QImage client = window.grab(window.contentsRect()).toImage().convertToFormat(QImage::Format_RGB32);
    // Opposite corners of the gradient: a scaled or shifted picture would miss at least the far
    // one.
    for (const QPoint at : {QPoint(0, 0), QPoint(119, 79)})
        EXPECT_EQ(client.pixel(at), picture.pixel(at)) << "the picture fills the client unscaled";
    const QImage shown = terminal.grab().toImage();
    uitest::saveGrab(shown, "image_window");
    // (60, 40) lies inside the window placed at 40, 30, and (5, 5) on the bare view.
    EXPECT_NE(shown.pixel(60, 40), shown.pixel(5, 5)) << "the picture is drawn on the view";

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 12), QPointF(10, 12), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent() delivers at once, so the record can be read without running the event loop.
    QApplication::sendEvent(&window, &press);
    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&window, &right);
    ASSERT_EQ(mouse.size(), 2u);
    // The position is reported in the view's coordinates. The border of one pixel puts the
    // window's corner at 39, 29, so a click at 10, 12 becomes 49, 41.
    EXPECT_EQ(mouse[0].at, QPoint(40 - 1 + 10, 30 - 1 + 12)) << "the border lies around the picture's place";
    EXPECT_EQ(mouse[0].button, 0);
    EXPECT_EQ(mouse[0].event, 1);
    EXPECT_EQ(mouse[1].button, 2);
    EXPECT_EQ(mouse[1].event, 2);

    // The reference cell has to be set first, as Rescale() works from it to the new cell.
    window.SetRefSize({8, 16});
    ASSERT_TRUE(window.Rescale({16, 32}, false));
    // The cell doubles both ways, so 40, 30 becomes 80, 60. Taking off the margins compares the
    // picture's place and not the border's.
    EXPECT_EQ(window.geometry().marginsRemoved(window.contentsMargins()).topLeft(), QPoint(80, 60));
    window.close();
    EXPECT_EQ(closed, &window);
}

TEST_F(ImageWindow, MissingAndUnreadableFilesSayWhich)
{
    print::ui::CImgWnd missing(*this, {.fileName = tempFile("none.png")});
    EXPECT_FALSE(missing.HasContent());
    const fs::path junk = tempFile("junk.dat");
    std::ofstream(junk) << "neither picture nor video";
    print::ui::CImgWnd unreadable(*this, {.fileName = junk});
    EXPECT_FALSE(unreadable.HasContent());
    // Both windows report from their constructors, in the order they were made.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].substr(0, 4), "512 ");
    // The comparison stops after the file name, leaving the detail text free.
    EXPECT_EQ(messages[1].substr(0, 4 + junk.string().size()), "583 " + junk.string());
}

TEST_F(ImageWindow, ImageRecordsAreDrawnIntoTheirRectangle)
{
    const std::vector<uint8_t> jpeg = readAll(magick("inline.jpg", "-size 16x16 xc:red"));
    QImage page(300, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        std::string error;
        EXPECT_TRUE(print::DrawImageRecord(painter, record(0x10000000 | 2, {10, 20, 50, 40}, jpeg, uint32_t(jpeg.size())),
                                           {}, error))
            << error;
        EXPECT_FALSE(print::DrawImageRecord(
            painter, record(0x10000000 | 2, {100, 20, 50, 40}, jpeg, uint32_t(jpeg.size() + 1)), {}, error))
            << "a length past the block draws nothing";
        const fs::path bmp = magick("file.bmp", "-size 4x4 xc:lime");
        // The name and its zero take 2 bytes, which leaves exactly the 18 bytes of file
        // information that a record needs.
        const uint8_t name[20] = {'F', 0}; // the host's name and file information; the file is local
        EXPECT_TRUE(print::DrawImageRecord(painter, record(0x100 | 0x200 | 1, {200, 100, 80, 60}, name, 20), bmp, error))
            << error;
    }
    // (35, 40) is the middle of the first rectangle. Limits instead of exact values allow for the
    // losses of JPEG.
    EXPECT_GT(qRed(page.pixel(35, 40)), 240);
    EXPECT_LT(qGreen(page.pixel(35, 40)), 20);
    // The first rectangle ends at x 59 and y 59, so this point just outside must stay white.
    EXPECT_EQ(page.pixel(61, 61), qRgb(255, 255, 255));
    // The middle of the second rectangle, where the refused record must have left no trace.
    EXPECT_EQ(page.pixel(125, 40), qRgb(255, 255, 255));
    // The last pixel of the rectangle that starts at 200, 100 and is 80 x 60 large; the picture of
    // 4 x 4 has to be stretched to reach it. The next check takes the point just before its first
    // corner.
    EXPECT_EQ(page.pixel(279, 159), qRgb(0, 255, 0));
    EXPECT_EQ(page.pixel(199, 99), qRgb(255, 255, 255));
}

TEST_F(ImageWindow, ConversionsReplaceTheTargetWholeOrNotAtAll)
{
    const fs::path source = magick("source.png", "-size 9x4 xc:blue");
    const fs::path target = tempFile("target.jpg");
    // An existing target makes sure that the conversion replaces a file and does not only create
    // one.
    std::ofstream(target) << "an older picture";
    std::string error;
    ASSERT_EQ(print::SaveAsImage(source, target, false, error), print::kSaveAsDone) << error;
    EXPECT_EQ(orvextest::run("identify -format '%m %w %h' " + target.string()), "JPEG 9 4");
    const fs::path bmp = tempFile("target.bmp");
    ASSERT_EQ(print::SaveAsImage(source, bmp, true, error), print::kSaveAsDone) << error;
    EXPECT_EQ(orvextest::run("identify -format '%m %w %h %z' " + bmp.string()), "BMP3 9 4 8");

    const fs::path junk = tempFile("junk.txt");
    std::ofstream(junk) << "not a picture";
    // Taken after the first conversion, so these are the bytes of a valid JPEG that the failing
    // one must not touch.
    const std::vector<uint8_t> before = readAll(target);
    EXPECT_EQ(print::SaveAsImage(junk, target, false, error), print::kSaveAsFailed);
    EXPECT_NE(error.find("junk.txt"), std::string::npos) << error;
    EXPECT_EQ(readAll(target), before) << "a failed conversion leaves the old file";
}

// Lets the dialog's timers run until `done` holds or five seconds pass.
template <class Done>
bool pumpUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    // The limit makes a dialog that never gets there fail its test instead of hanging the run.
    // Each round handles events for at most about 20 ms before the condition is asked again.
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so that a condition met in the very last round still counts.
    return done();
}

TEST_F(ImageWindow, PrinterTestWithoutItsTestFileSaysSoAndCloses)
{
    const fs::path folder = tempFile("no-test-file");
    fs::create_directories(folder);
    // Stays false unless the dialog calls its print function, which it must not do without a test
    // file.
    bool ran = false;
    print::ui::CPrtTestDlg dialog("Office", {folder, folder}, [&](auto &, auto &) { return ran = true; },
                                  [&](unsigned id, const std::string &name) { ShowMessage(id, name, {}); });
    dialog.show();
    // Nobody presses a button here; the dialog has to close itself with Accepted.
    ASSERT_TRUE(pumpUntil([&] { return dialog.result() == QDialog::Accepted; }));
    EXPECT_FALSE(ran);
    // The text ends in a blank because ShowMessage() is given an empty detail.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "422 " + (folder / "PRESO.PRT").string() + " "),
              messages.end());
}

TEST_F(ImageWindow, PrinterTestShowsItsPictureWithZoom)
{
    const fs::path program = tempFile("program"), results = tempFile("results");
    fs::create_directories(program);
    fs::create_directories(results);
    std::ofstream(program / "PRESO.PRT") << "\x1b@test page\f";
    // The pictures are made under the extension that selects their format and then moved to the
    // names the dialog looks for: the waiting picture in the program folder, the result in the
    // results folder.
    fs::rename(magick("wait.pcx", "-size 64x48 xc:gray"), program / "ORVEX.PCX");
    fs::rename(magick("result.tif", "-size 300x400 gradient:white-red"), results / "PRESO.TIF");
    // Declared before the dialog, which keeps a reference to it through the print function. That
    // function prints nothing; the result picture is already in place.
    std::string testedOn;
    print::ui::CPrtTestDlg dialog("Office", {program, results}, [&](const std::string &printer, const fs::path &file) {
        testedOn = printer + " " + file.filename().string();
        return true;
    }, [&](unsigned id, const std::string &name) { ShowMessage(id, name, {}); });
    dialog.show();
    ASSERT_TRUE(pumpUntil([&] { return dialog.Item(print::ui::CPrtTestDlg::kOk)->isVisible(); }));
    // The message is read only when the check fails, and then the list has at least one entry.
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ(testedOn, "Office PRESO.PRT");
    EXPECT_EQ(static_cast<QLabel *>(dialog.Item(print::ui::CPrtTestDlg::kText))->text(),
              "The test page was printed on Office.");
    const int workHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    EXPECT_EQ(dialog.height(), workHeight - 20) << "the first zoom fills the work area's height";
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(dialog.frameGeometry()))
        << "the zoomed window stays on the screen";
    uitest::saveGrab(dialog.grab().toImage(), "printer_test");
    auto *picture = dialog.findChild<QScrollArea *>()->widget();
    // The height at the first zoom level is the base for the factors below.
    const int fitted = picture->height();
    const auto click = [&](int id) { static_cast<QPushButton *>(dialog.Item(id))->click(); };
    click(print::ui::CPrtTestDlg::kZoomIn);
    click(print::ui::CPrtTestDlg::kZoomIn);
    // Two steps in give four times the height, so one step doubles it; the margin of 4 pixels
    // allows for rounding.
    EXPECT_NEAR(picture->height(), 4 * fitted, 4);
    click(print::ui::CPrtTestDlg::kZoomOut);
    click(print::ui::CPrtTestDlg::kZoomOut);
    // Two steps out only undo the two steps in, which leads back to the first zoom level, and from
    // there one more step is possible.
    EXPECT_TRUE(dialog.Item(print::ui::CPrtTestDlg::kZoomOut)->isVisible());
    click(print::ui::CPrtTestDlg::kZoomOut);
    EXPECT_FALSE(dialog.Item(print::ui::CPrtTestDlg::kZoomOut)->isVisible()) << "back at the start";
    // The third step leaves the zoom altogether and the dialog is back at its starting size.
    EXPECT_EQ(dialog.size(), QSize(480, 360));
}

} // namespace
