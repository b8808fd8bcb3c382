// The encryption page (four algorithms, key files checked and compared exactly) and the
// encryption file tool driven as a user would, its output decrypted by the openssl command.
#include "DialogDriver.h"

#include "shell/ui/CFileDlg.h"
#include "shell/ui/CGenInput.h"
#include "session/crypt/encrypt_file_tool.h"
#include "connection/ui/CEncrCfg.h"
#include "connection/ui/EncryptFileTool.h"
#include "support/LibraryBoxes.h"

#include <QApplication>
#include <QLineEdit>
#include <QButtonGroup>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using connection::ui::CEncrCfg;

// The program's boxes, answered from a script (OK when it runs dry) and recorded.
std::deque<int> g_answers;
std::vector<std::string> g_boxes;
int scriptedBox(const std::string &text, unsigned, unsigned)
{
    g_boxes.push_back(text);
    if (g_answers.empty())
        return msgbox::kIdOk;
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

// The lines of a file another process may still be writing: a last line without its end is
// not yet one.
std::vector<std::string> wholeLines(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

class EncryptionDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(ORVEXWS_TEST_ROOT) / "test_connection_ui" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        g_answers.clear(), g_boxes.clear();
        m_old = SetLibraryBoxHandler(scriptedBox);
    }
    void TearDown() override { SetLibraryBoxHandler(m_old); }
    fs::path write(const std::string &name, size_t size)
    {
        std::vector<char> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + i / 251);
        std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::streamsize(size));
        return dir / name;
    }
    static std::vector<uint8_t> read(const fs::path &p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir;
    connection::ui::EncryptionSettings model;

private:
    LibraryBoxHandler m_old = nullptr;
};

TEST_F(EncryptionDialogs, TheEncryptionPageOffersFourAlgorithmsAndStoresAes)
{
    model.m_bEncryption = true;
    model.m_strEncryptionAlgorithm = "DES";
    CEncrCfg page(model, false);
    app::ui::dialogtest::whenDialogOpens<CEncrCfg>([&](CEncrCfg &p) {
        for (int i = 0; i < CEncrCfg::kAlgorithms; ++i)
            EXPECT_TRUE(p.item<QRadioButton>(CEncrCfg::kFirstAlgorithm + i)) << i;
        EXPECT_TRUE(p.item<QRadioButton>(CEncrCfg::kFirstAlgorithm + 1)->isChecked());
        p.item<QRadioButton>(CEncrCfg::kFirstAlgorithm + 3)->setChecked(true);
        app::ui::dialogtest::saveGrab(p, "encryption_page");
        app::ui::dialogtest::clickButton(p, app::ui::IDOK);
    });
    EXPECT_EQ(page.DoModal(), app::ui::IDOK);
    EXPECT_EQ(connection::ui::algorithmOfName(model.m_strEncryptionAlgorithm), 4);
}

TEST_F(EncryptionDialogs, EncryptionWithoutAnAlgorithmIsRefused)
{
    model.m_bEncryption = true;
    CEncrCfg page(model, false);
    bool stayed = false;
    app::ui::dialogtest::whenDialogOpens<CEncrCfg>([&](CEncrCfg &p) {
        p.m_nAlgorithm = -1;
        for (int i = 0; i < CEncrCfg::kAlgorithms; ++i) {
            auto *radio = p.item<QRadioButton>(CEncrCfg::kFirstAlgorithm + i);
            // The template's radios form one exclusive group; the test lifts that to clear them all.
            if (QButtonGroup *group = radio->group())
                group->setExclusive(false);
            radio->setChecked(false);
        }
        app::ui::dialogtest::clickButton(p, app::ui::IDOK);
        stayed = p.isVisible();
        app::ui::dialogtest::clickButton(p, app::ui::IDCANCEL);
    });
    page.DoModal();
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_EQ(g_boxes.back(), "Choose the encryption algorithm.");
}

TEST_F(EncryptionDialogs, AShortKeyFileIsRefusedAndAnotherCaseIsAnotherFile)
{
    const fs::path good = write("keys.qef", 100);
    const fs::path shortFile = write("short.qef", 10);
    model.m_bEncryption = model.m_bUseEncrFile = true;
    model.m_strEncryptionFile = good.string();
    CEncrCfg page(model, false);
    std::string restored;
    app::ui::dialogtest::whenDialogOpens<CEncrCfg>([&](CEncrCfg &p) {
        p.SetDlgItemText(CEncrCfg::kLocalKeyFile, shortFile.string());
        p.CheckLocalKeyFile();
        restored = p.GetDlgItemText(CEncrCfg::kLocalKeyFile);
        // The name the settings hold already: nothing asked, nothing changed.
        const size_t boxes = g_boxes.size();
        p.SetLocalKeyFile(good.string());
        EXPECT_EQ(g_boxes.size(), boxes);
        EXPECT_FALSE(p.m_bChanged);
        // The same name in capitals is another file on this system.
        const fs::path upper = write("KEYS.qef", 100);
        g_answers = {msgbox::kIdNo};
        p.SetLocalKeyFile(upper.string());
        EXPECT_EQ(g_boxes.size(), boxes + 1) << "asked whether to use it";
        app::ui::dialogtest::clickButton(p, app::ui::IDCANCEL);
    });
    page.DoModal();
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_NE(g_boxes.front().find("short.qef"), std::string::npos) << g_boxes.front();
    EXPECT_NE(g_boxes.front().find("(10 bytes, at least 64 needed)"), std::string::npos) << g_boxes.front();
    EXPECT_EQ(restored, good.string());
    EXPECT_EQ(model.m_strEncryptionFile, good.string());
}

TEST_F(EncryptionDialogs, TheKeyFileGoesToTheHostOnlyOverAnEncryptedLink)
{
    const fs::path key = write("new.qef", 100);
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted);
        g_boxes.clear();
        model.m_strEncryptionFile.clear();
        int copies = 0;
        connection::ui::EncrCfgSession link{encrypted, [&](const std::string &, const std::string &) { return ++copies, true; }};
        CEncrCfg page(model, false, link);
        g_answers = {msgbox::kIdYes};
        page.SetLocalKeyFile(key.string());
        EXPECT_EQ(copies, encrypted ? 1 : 0);
        EXPECT_EQ(model.m_strEncryptionFile, key.string());
    }
}

// Answers each modal dialog of the tool in turn: the number and text inputs, then the file
// dialogs with the names given.
class ToolDriver {
public:
    std::string algorithmPrompt;
    ToolDriver(int16_t algorithm, std::string keyText, std::deque<std::string> files)
        : m_algorithm(algorithm), m_keyText(std::move(keyText)), m_files(std::move(files))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
        m_timer.start(10);
    }

private:
    void step()
    {
        QWidget *w = QApplication::activeModalWidget();
        // A mark on the widget itself: a later dialog may be made at the same address.
        if (!w || !w->isVisible() || w->property("driven").toBool())
            return;
        w->setProperty("driven", true);
        if (auto *input = dynamic_cast<app::ui::CGenInput *>(w)) {
            if (input->templateId() == app::ui::CGenInput::kNumberTemplate) {
                app::ui::dialogtest::saveGrab(*input, "file_tool_algorithm");
                algorithmPrompt = input->m_strPrompt;
                input->SetDlgItemText(app::ui::CGenInput::kValue, std::to_string(m_algorithm));
            } else {
                input->SetDlgItemText(app::ui::CGenInput::kText, m_keyText);
            }
            app::ui::dialogtest::clickButton(*input, app::ui::IDOK);
        } else if (auto *files = dynamic_cast<app::ui::CFileDlg *>(w); files && !m_files.empty()) {
            app::ui::dialogtest::acceptFileName(*files, m_files.front());
            m_files.pop_front();
        }
    }
    int16_t m_algorithm;
    std::string m_keyText;
    std::deque<std::string> m_files;
    QTimer m_timer;
};

std::string hex(const std::vector<uint8_t> &bytes)
{
    std::string out;
    char two[3];
    for (uint8_t b : bytes)
        std::snprintf(two, sizeof two, "%02x", b), out += two;
    return out;
}

std::vector<uint8_t> slice(const std::vector<uint8_t> &key, std::initializer_list<size_t> starts)
{
    std::vector<uint8_t> out;
    for (size_t s : starts)
        out.insert(out.end(), key.begin() + long(s), key.begin() + long(s + 8));
    return out;
}

std::vector<uint8_t> reversedBlocks(std::vector<uint8_t> bytes)
{
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8)
        std::reverse(bytes.begin() + long(i), bytes.begin() + long(i + 8));
    return bytes;
}

// Runs openssl over one buffer; its output.
std::vector<uint8_t> openssl(const fs::path &dir, const std::string &args, const std::vector<uint8_t> &in)
{
    const fs::path inFile = dir / "openssl.in", outFile = dir / "openssl.out";
    std::ofstream(inFile, std::ios::binary).write(reinterpret_cast<const char *>(in.data()), std::streamsize(in.size()));
    const std::string command =
        "openssl enc -d -nopad " + args + " -in '" + inFile.string() + "' -out '" + outFile.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream result(outFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(result), {}};
}

// The tool run as a user would: the algorithm, the key text, one file encrypted; the
// algorithm prompt it showed.
std::string encryptWithTheTool(int16_t algorithm, const fs::path &source, const fs::path &target)
{
    ToolDriver driver(algorithm, "tool key text", {source.string(), target.string()});
    // Encrypt; OK to the two file prompts and to the report; neither file viewed; then Cancel.
    g_answers = {msgbox::kIdYes, msgbox::kIdOk,  msgbox::kIdOk,
                 msgbox::kIdOk,  msgbox::kIdNo, msgbox::kIdNo, msgbox::kIdCancel};
    EXPECT_TRUE(connection::ui::EncryptFileTool({}));
    return driver.algorithmPrompt;
}

// After a conversion the tool offers each file's hex dump; a dump asked for opens in the
// desktop's viewer (here a stand-in for xdg-open that notes what it was given), and the dumps
// are gone when the tool ends.
TEST_F(EncryptionDialogs, TheFileToolShowsTheDumpsAskedFor)
{
    const fs::path source = write("plain.bin", 100), target = dir / "plain.des";
    const fs::path bin = dir / "bin", opened = dir / "opened.txt";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

    ToolDriver driver(2, "tool key text", {source.string(), target.string()});
    // Encrypt; the file prompts and the report; the original viewed, the converted one not;
    // then Cancel.
    g_answers = {msgbox::kIdYes, msgbox::kIdOk,  msgbox::kIdOk,
                 msgbox::kIdOk,  msgbox::kIdYes, msgbox::kIdNo, msgbox::kIdCancel};
    EXPECT_TRUE(connection::ui::EncryptFileTool({}));
    const auto asked = std::find_if(g_boxes.begin(), g_boxes.end(), [&](const std::string &b) {
        return b == "Do you wish to view original file '" + source.string() + "'";
    });
    EXPECT_NE(asked, g_boxes.end());
    EXPECT_NE(std::find(g_boxes.begin(), g_boxes.end(), "Do you wish to view converted file '" + target.string() + "'"),
              g_boxes.end());

    // The stand-in runs on its own: the shell makes the file before printf writes the line,
    // so what is awaited is a whole line, not the file.
    std::vector<std::string> files;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (files.empty() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        files = wholeLines(opened);
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(files.size(), 1u) << "one dump asked for, one opened";
    EXPECT_EQ(fs::path(files[0]).filename().string().rfind("qws", 0), 0u) << files[0];
    EXPECT_FALSE(fs::exists(files[0])) << "the dump goes with the tool";
}

TEST_F(EncryptionDialogs, TheFileToolsAesOutputIsDecryptedByOpenssl)
{
    const fs::path source = write("plain.bin", 2500), target = dir / "plain.aes";
    const std::string prompt = encryptWithTheTool(4, source, target);
    ASSERT_TRUE(fs::exists(target)) << (g_boxes.empty() ? "" : g_boxes.back());
    EXPECT_NE(prompt.find("4-AES"), std::string::npos) << "the prompt lists every algorithm: " << prompt;

    std::vector<uint8_t> key;
    ASSERT_TRUE(session::crypt::makeToolKey("tool key text", key).ok());
    const std::string aesKey = hex(slice(key, {51, 3, 27, 14}));
    const std::vector<uint8_t> frames = read(target), plain = read(source);
    std::vector<uint8_t> decrypted;
    for (size_t at = 0; at + 4 <= frames.size();) {
        const size_t n = frames[at] | frames[at + 1] << 8, p = frames[at + 2] | frames[at + 3] << 8;
        ASSERT_LE(at + 4 + p, frames.size());
        const std::vector<uint8_t> block(frames.begin() + long(at + 4), frames.begin() + long(at + 4 + p));
        const std::vector<uint8_t> out = openssl(dir, "-aes-256-ecb -K " + aesKey, block);
        decrypted.insert(decrypted.end(), out.begin(), out.begin() + long(std::min(n, out.size())));
        at += 4 + p;
    }
    EXPECT_EQ(decrypted, plain);
}

TEST_F(EncryptionDialogs, TheFileToolsTripleDesOutputIsDecryptedByOpensslInTheStationsBlockOrder)
{
    const fs::path source = write("plain.bin", 2500), target = dir / "plain.3des";
    encryptWithTheTool(3, source, target);
    ASSERT_TRUE(fs::exists(target));

    std::vector<uint8_t> key;
    ASSERT_TRUE(session::crypt::makeToolKey("tool key text", key).ok());
    // The station's DES blocks and keys are the standard's with their bytes reversed.
    const std::string keys = hex(reversedBlocks(slice(key, {3, 27, 14})));
    const std::string iv = hex(reversedBlocks(slice(key, {51})));
    const std::vector<uint8_t> frames = read(target), plain = read(source);
    std::vector<uint8_t> decrypted;
    for (size_t at = 0; at + 4 <= frames.size();) {
        const size_t n = frames[at] | frames[at + 1] << 8, p = frames[at + 2] | frames[at + 3] << 8;
        ASSERT_LE(at + 4 + p, frames.size());
        const std::vector<uint8_t> block(frames.begin() + long(at + 4), frames.begin() + long(at + 4 + p));
        const std::vector<uint8_t> out =
            reversedBlocks(openssl(dir, "-des-ede3-cbc -K " + keys + " -iv " + iv, reversedBlocks(block)));
        decrypted.insert(decrypted.end(), out.begin(), out.begin() + long(std::min(n, out.size())));
        at += 4 + p;
    }
    EXPECT_EQ(decrypted, plain);
}

} // namespace
