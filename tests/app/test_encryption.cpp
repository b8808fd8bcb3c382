// The application's encryption calls against the session's own ciphers: what EncryptBuf and
// the bound emulation socket send decrypts on a peer object that holds the same key, for
// each configured algorithm; the mode word, the start block and the object's replacement.
#include "shell/COrvexwsAppCore.h"
#include "shell/ShellStrings.h"
#include "app/frame/AppEncryption.h"
#include "shell/ui/CGenInput.h"

#include "DialogDriver.h"

#include "platform/paths.h"
#include "support/LibraryBoxes.h"

#include "session/CQWSWSock.h"
#include "session/crypt/CSimpleEncript.h"
#include "session/crypt/link_algorithm.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace app::ui {
namespace {

namespace crypt = session::crypt;

// Copies the characters alone, without a terminating zero: "abc" gives three bytes. Frames and
// texts can then be compared as vectors of equal type.
std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// The host's side of the link: an object with the work station's key.
std::string decryptOnPeer(const crypt::CSimpleEncript &sender, std::span<const uint8_t> frames)
{
    // The peer takes over only the algorithm id and the key. A match with the sent text therefore
    // shows that the frames carry whatever else decryption needs.
    crypt::CSimpleEncript peer;
    EXPECT_TRUE(peer.SelectAlgorithm(sender.algorithm()).ok());
    EXPECT_TRUE(peer.SetKey(sender.key()).ok());
    std::vector<uint8_t> plain;
    // The checks here are EXPECTs because ASSERT needs a function returning void. After a failure
    // the helper still returns what was decrypted so far, and the caller's comparison fails as
    // well.
    const crypt::Status s = peer.Decrypt(frames, plain);
    EXPECT_TRUE(s.ok()) << s.message();
    return std::string(plain.begin(), plain.end());
}

class AppEncryptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // IsEncryptionOn needs this setting whatever the switches say; ModeWordAndSwitches clears
        // it again to show that.
        core.m_model.m_bEncryption = true;
        // Six distinct values, so the start block test can find them again at offsets 4 to 9 and
        // would notice a changed order.
        core.m_model.SetClientSerial({1, 2, 3, 4, 5, 6});
    }
    // Must stay declared before encryption: members are initialised in order of declaration, and
    // encryption is built from core and its model.
    COrvexwsAppCore core;
    AppEncryption encryption{core.m_model, core};
};

TEST_F(AppEncryptionTest, ConfiguredAlgorithmByNameEncryptsForThePeer)
{
    // Names match in any case ("des", "aes-256"). An empty name and an unknown one such as
    // "Blowfish" both fall back to QWS_XE instead of failing.
    const struct {
        const char *name;
        uint16_t algorithm;
    } kCases[] = {
        {"", crypt::kAlgorithmQwsXe},          {"QWS_XE", crypt::kAlgorithmQwsXe},
        {"des", crypt::kAlgorithmDes},          {"3DES", crypt::kAlgorithmTripleDes},
        {"aes-256", crypt::kAlgorithmAes256},   {"Blowfish", crypt::kAlgorithmQwsXe},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        core.m_model.m_strEncryptionAlgorithm = c.name;
        ASSERT_EQ(encryption.ConfiguredAlgorithm(), c.algorithm);
        encryption.EnableEncryption(true);
        // The mode word is the algorithm id with the on bit added: 3DES, id 3, gives 0x8003 once
        // EnableEncryption(true) has run.
        EXPECT_EQ(encryption.GetEncryptMode(), c.algorithm | AppEncryption::kModeOn);
        // The object is made for the algorithm configured at this moment, so each case installs a
        // new one after changing the name. No socket is needed, as EncryptBuf only returns the
        // frames; -1 stands in its place.
        encryption.SetEncryptObj(encryption.NewEncryptObj(-1), -1);
        ASSERT_NE(encryption.GetEncryptObj(), nullptr);
        EXPECT_EQ(encryption.GetEncryptObj()->algorithm(), c.algorithm);
        // Comes after SetEncryptObj, so the new object is already in place when the mode is handed
        // over.
        encryption.SetEncryptMode(true, encryption.GetEncryptMode());

        // 11 + 40 = 51 bytes, which is no multiple of 8 or 16. A block cipher thus ends on a
        // partly filled block, and the peer must still return exactly 51 bytes.
        const std::string text = "LOGIN DEMO\r" + std::string(40, 'x');
        std::vector<uint8_t> frames;
        ASSERT_TRUE(encryption.EncryptBuf(bytesOf(text), frames));
        // Rules out that the text was merely copied to the output.
        EXPECT_NE(frames, bytesOf(text));
        EXPECT_EQ(decryptOnPeer(*encryption.GetEncryptObj(), frames), text);
    }
}

TEST_F(AppEncryptionTest, TheBoundEmulationSocketCarriesEncryptedFrames)
{
    // pair[0] is the program's end of the link and pair[1] the host's, so the test reads the very
    // bytes that the link object wrote.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The program's socket layer, started as the program starts it.
    session::wsock().Setup();
    session::wsock().QWS_WSAStartup();
    core.m_model.m_strEncryptionAlgorithm = "AES-256";
    encryption.EnableEncryption(true);
    // The same descriptor goes to the new object and to the call that installs it, which ties the
    // object to the emulation socket.
    encryption.SetEncryptObj(encryption.NewEncryptObj(pair[0]), pair[0]);
    encryption.SetEncryptMode(true, encryption.GetEncryptMode());
    const std::string text = "typed at the terminal";
    // Send reports the length of the plain text, here 21, and not the number of bytes that its
    // frames take on the wire.
    ASSERT_EQ(encryption.GetEncryptObj()->Send(bytesOf(text)), long(text.size()))
        << encryption.GetEncryptObj()->linkError().message();

    std::vector<uint8_t> wire(4096);
    // The bytes already wait in the local socket once Send has returned. If nothing was sent,
    // MSG_DONTWAIT makes recv return -1 at once, so the test fails instead of hanging.
    const ssize_t n = ::recv(pair[1], wire.data(), wire.size(), MSG_DONTWAIT);
    ASSERT_GT(n, 0);
    wire.resize(size_t(n));
    EXPECT_EQ(decryptOnPeer(*encryption.GetEncryptObj(), wire), text);
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST_F(AppEncryptionTest, ModeWordAndSwitches)
{
    core.m_model.m_strEncryptionAlgorithm = "3DES";
    encryption.EnableEncryption(false);
    // The word is 3 here, not 0x8003: switching off takes only the on bit away and keeps the
    // choice of algorithm.
    EXPECT_EQ(encryption.GetEncryptMode(), crypt::kAlgorithmTripleDes) << "the algorithm stays, without 0x8000";
    EXPECT_FALSE(encryption.IsEncryptActive());
    EXPECT_FALSE(encryption.IsEncryptionOn());
    encryption.ResetEncryption();
    // ResetEncryption turns encryption on again but leaves the mode word without its on bit, so
    // the word alone does not tell whether encryption is on.
    EXPECT_EQ(encryption.GetEncryptMode(), crypt::kAlgorithmTripleDes);
    EXPECT_TRUE(encryption.IsEncryptionOn());
    core.m_model.m_bEncryption = false;
    // IsEncryptionOn needs both the switch and the configuration, while IsEncryptActive follows
    // the switch alone and stays true.
    EXPECT_FALSE(encryption.IsEncryptionOn()) << "not configured";
    EXPECT_TRUE(encryption.IsEncryptActive());
}

TEST_F(AppEncryptionTest, NothingIsEncryptedWithoutAnEncryptingObject)
{
    // Starts with a byte in it, so the check for an empty vector shows that a refused EncryptBuf
    // clears its output.
    std::vector<uint8_t> out{9};
    // The fixture installs no object, so this call has nothing to encrypt with.
    EXPECT_FALSE(encryption.EncryptBuf(bytesOf("abc"), out));
    EXPECT_TRUE(out.empty());
    encryption.EnableEncryption(false);
    encryption.SetEncryptObj(encryption.NewEncryptObj(-1), 5);
    EXPECT_FALSE(encryption.EncryptBuf(bytesOf("abc"), out)) << "switched off";
    encryption.SetEncryptMode(true, encryption.GetEncryptMode());
    // Even with an object in place and the mode handed over, an empty input counts as nothing
    // encrypted and returns false.
    EXPECT_FALSE(encryption.EncryptBuf({}, out));

    // A null object is accepted together with a socket number and simply removes the one held
    // before.
    encryption.SetEncryptObj(nullptr, 7);
    EXPECT_EQ(encryption.GetEncryptObj(), nullptr);
}

TEST_F(AppEncryptionTest, EveryStartBlockCarriesTheClientIdAndANewKey)
{
    const auto first = encryption.BuildEncryptStartBlock();
    // Copied at once, because building the second block replaces the key in the model.
    const std::string firstKey = core.m_model.m_strEncriptationKey;
    const auto second = encryption.BuildEncryptStartBlock();
    const std::string secondKey = core.m_model.m_strEncriptationKey;
    for (const auto *block : {&first, &second}) {
        // 18 bytes are 4 that differ from block to block, 6 of the client's serial and 8 of the
        // key. ASSERT keeps the iterators below from running past a shorter block.
        ASSERT_EQ(block->size(), 18u);
        EXPECT_EQ(std::vector<uint8_t>(block->begin() + 4, block->begin() + 10), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    }
    EXPECT_EQ(std::string(first.begin() + 10, first.end()), firstKey);
    EXPECT_EQ(std::string(second.begin() + 10, second.end()), secondKey);
    EXPECT_NE(firstKey, secondKey);
    EXPECT_EQ(firstKey.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), std::string::npos);
    EXPECT_NE(std::vector<uint8_t>(first.begin(), first.begin() + 4), std::vector<uint8_t>(second.begin(), second.begin() + 4));
}

// Shared by the tests that follow and never emptied by the handlers, so each test clears it before
// the step it checks.
std::vector<std::string> g_boxes;
int recordBox(const std::string &text, unsigned, unsigned)
{
    g_boxes.push_back(text);
    return 1;
}

// No file can be opened while it lives: the lowest free descriptor is the limit.
class NoFreeDescriptors {
public:
    // Finds the lowest free descriptor and makes it the soft limit. Descriptors must lie below the
    // limit: if 7 is the lowest free one, the limit becomes 7, and the next open fails although
    // files already open go on working.
    NoFreeDescriptors()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_old);
        // POSIX gives an open the lowest free number, so opening and closing a file at once
        // reveals it.
        const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(next);
        // Starts from the old values to keep the hard limit as it was; a lowered hard limit could
        // not be raised again without privilege.
        rlimit tight = m_old;
        tight.rlim_cur = rlim_t(next);
        ::setrlimit(RLIMIT_NOFILE, &tight);
    }
    ~NoFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &m_old); }

private:
    rlimit m_old{};
};

// A key file the link cannot use is named to the user when the link object is made: missing,
// short, a folder, or there and unreadable. A good one says nothing and is in use.
TEST_F(AppEncryptionTest, UnusableKeyFilesAreNamedToTheUser)
{
    RegisterShellStrings();
    const LibraryBoxHandler old = SetLibraryBoxHandler(recordBox);
    const std::filesystem::path dir = platform::paths::makePrivateTempFile("keys", "");
    // The call gave a unique name for a file; the file makes way for a folder of the same name.
    std::filesystem::remove(dir);
    std::filesystem::create_directories(dir);
    auto write = [&](const char *name, size_t size) {
        const std::filesystem::path p = dir / name;
        std::ofstream(p, std::ios::binary) << std::string(size, 'k');
        return p.string();
    };
    // The sizes sit on the border: 63 bytes is one short of the least allowed, and 64 is just
    // enough. The unreadable file has 640 bytes, so that its length cannot be the reason for the
    // complaint.
    struct Case {
        const char *what;
        std::string path;
        bool limitDescriptors;
        const char *box; // empty: none
    } cases[] = {
        {"missing", (dir / "none.qef").string(), false, "is missing or too short (0 bytes, at least 64 needed)"},
        {"short", write("short.qef", 63), false, "is missing or too short (63 bytes, at least 64 needed)"},
        {"a folder", dir.string(), false, "is missing or too short"},
        {"unreadable", write("locked.qef", 640), true, "cannot be read ("},
        {"good", write("good.qef", 64), false, ""},
    };
    core.m_model.m_bUseEncrFile = true;
    encryption.EnableEncryption(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_boxes.clear();
        core.m_model.m_strEncryptionFile = c.path;
        std::unique_ptr<crypt::CSimpleEncript> link;
        {
            // The limit lasts for this one call only. It ends with the block, before the checks
            // and the writing of any failure message.
            std::optional<NoFreeDescriptors> limit;
            if (c.limitDescriptors)
                limit.emplace();
            link = encryption.NewEncryptObj(-1);
        }
        // An unusable key file does not prevent the link object from being made; it only leaves
        // the file out of use.
        ASSERT_NE(link, nullptr);
        if (*c.box == 0) {
            EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
            EXPECT_TRUE(link->IsKeyFileInUse());
            continue;
        }
        ASSERT_EQ(g_boxes.size(), 1u);
        // The path must stand in quotes in the text, so the user sees which file is meant.
        EXPECT_NE(g_boxes[0].find("'" + c.path + "'"), std::string::npos) << g_boxes[0];
        EXPECT_NE(g_boxes[0].find(c.box), std::string::npos) << g_boxes[0];
        EXPECT_FALSE(link->IsKeyFileInUse());
    }
    SetLibraryBoxHandler(old);
    std::filesystem::remove_all(dir);
}

// Under "EncryptionDBG" a new link object takes the key file the user names: the configured
// one when confirmed, else one picked in the file dialog after the second question, else none.
TEST_F(AppEncryptionTest, UnderEncryptionDebugTheUserNamesTheKeyFile)
{
    RegisterShellStrings();
    const std::filesystem::path dir = platform::paths::makePrivateTempFile("keys", "");
    std::filesystem::remove(dir);
    std::filesystem::create_directories(dir);
    const std::string good = (dir / "good.qef").string(), shortFile = (dir / "short.qef").string();
    std::ofstream(good, std::ios::binary) << std::string(64, 'k');
    std::ofstream(shortFile, std::ios::binary) << std::string(10, 'k');
    // Static, so the handler below reaches it without a capture.
    static std::vector<int> answers;
    const LibraryBoxHandler old = SetLibraryBoxHandler([](const std::string &text, unsigned, unsigned) {
        g_boxes.push_back(text);
        // Once the answers run out the handler says No, so an unexpected question shows up in the
        // list of texts rather than leading on to a file dialog.
        const int answer = answers.empty() ? msgbox::kIdNo : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return answer;
    });
    const std::string confirm = "Ok to use '" + good + "' as external encryption file ?";
    const std::string another = "Ok to use a key from an external file ?";
    // In "neither" the file dialog would give a good file, yet no key file may be in use: the
    // second No must keep that dialog from being opened.
    struct Case {
        const char *what;
        bool useFile;
        std::vector<int> answers;
        std::string picked; // what the file dialog gives ("" cancelled)
        std::vector<std::string> asked;
        bool keyFileInUse;
    } cases[] = {
        {"the configured file confirmed", true, {msgbox::kIdYes}, "", {confirm}, true},
        {"neither", true, {msgbox::kIdNo, msgbox::kIdNo}, good, {confirm, another}, false},
        {"another file picked", true, {msgbox::kIdNo, msgbox::kIdYes}, good, {confirm, another}, true},
        {"no configured file, one picked", false, {msgbox::kIdYes}, good, {another}, true},
        {"the file dialog cancelled", false, {msgbox::kIdYes}, "", {another}, false},
    };
    core.SetOption(opt::kEncryptionDbg, true);
    encryption.EnableEncryption(true);
    encryption.mayAskForKeyFile = [] { return true; };
    std::string dialogStart;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_boxes.clear();
        answers = c.answers;
        // Tells a dialog that never opened from one opened with an empty start name.
        dialogStart = "not opened";
        core.m_model.m_bUseEncrFile = c.useFile;
        // Without useFile the model still names a file, the short one. It must not be offered for
        // confirmation, but it is where the file dialog starts.
        core.m_model.m_strEncryptionFile = c.useFile ? good : shortFile;
        encryption.chooseKeyFile = [&](const std::string &start) {
            dialogStart = start;
            return c.picked;
        };
        std::unique_ptr<crypt::CSimpleEncript> link;
        // The key offset of a loaded file is asked too: the offered one is taken.
        if (c.keyFileInUse)
            dialogtest::whenDialogOpens<CGenInput>([](CGenInput &d) { dialogtest::clickButton(d, IDCANCEL); });
        link = encryption.NewEncryptObj(-1);
        ASSERT_NE(link, nullptr);
        // Compares number, order and full wording, so a question too many or too few fails here.
        EXPECT_EQ(g_boxes, c.asked);
        EXPECT_EQ(link->IsKeyFileInUse(), c.keyFileInUse);
        if (c.asked.back() == another && c.answers.back() == msgbox::kIdYes) {
            EXPECT_EQ(dialogStart, core.m_model.m_strEncryptionFile) << "the dialog starts from the stored name";
        }
    }
    // Not asked while a session is connected (or without a main window).
    encryption.mayAskForKeyFile = [] { return false; };
    g_boxes.clear();
    core.m_model.m_bUseEncrFile = false;
    // The object itself is dropped at once; only the absence of questions counts.
    encryption.NewEncryptObj(-1);
    EXPECT_TRUE(g_boxes.empty());
    SetLibraryBoxHandler(old);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace app::ui
