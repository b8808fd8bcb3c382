// Host files of print commands through the host-file cache: a host text file fetched over a
// live FTX session and printed in the host's character set; host names that land only inside
// the cache folder, never as links out of it.
#include "ftx_test_support.h"

#include "PdfJob.h"
#include "WinPrtTestKit.h"

#include "app/peripherals/SessionHostFiles.h"
#include "print/hostfiles/CachedHostFiles.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using printtest::Args;
using printtest::WinPrtJob;

// The session's message queue runs on the application the renderer's pages need.
class GuiApplication : public ::testing::Environment {
public:
    void SetUp() override { fmttest::ensureGuiApplication(); }
};
[[maybe_unused]] ::testing::Environment *const gui = ::testing::AddGlobalTestEnvironment(new GuiApplication);

class Notices final : public remotegui::CacheNotices {
public:
    void ShowMessage(const std::string &text) override { messages.push_back(text); }
    bool TraceOn() const override { return false; }
    void Trace(std::string_view) override {}
    std::vector<std::string> messages;
};

std::string PrintFileBlock(uint16_t flags, const std::string &name)
{
    return Args().u16(flags).u16(0).u16(0).text("", 18).text(name, name.size() + 1).block(20);
}

std::vector<std::string> PrintedLines(const std::string &pdf)
{
    std::vector<std::string> lines;
    for (const fmttest::PdfLine &line : fmttest::readLines(pdf)) {
        std::string text;
        for (const fmttest::PdfWord &w : line.words)
            text += (text.empty() ? "" : " ") + w.text;
        lines.push_back(text);
    }
    return lines;
}

class PrintHostFilesOverFtx : public ftxtest::FtxTest {};

TEST_F(PrintHostFilesOverFtx, AHostTextFilePrintsInTheHostsCharacterSet)
{
    connect(ftxtest::Transport::Tcp);
    // The host's text: CR line ends, 0xC9 its e acute.
    ftxtest::writeFile(hostFile("SALES.LST"), "caf\xC9 2\rtea 3\r");
    app::ui::SessionHostFiles transfer([this] { return std::optional(link); });
    Notices notices;
    print::hostfiles::CachedHostFiles printFiles(transfer, notices);

    WinPrtJob job("host_file_over_ftx.pdf");
    std::vector<fs::path> fetched;
    job.shell.fetch = [&](const std::string &name, uint16_t flags, std::string &why) {
        std::array<uint8_t, 18> info{};
        auto local = printFiles.Fetch(name, info, uint8_t(flags), why);
        if (local)
            fetched.push_back(*local);
        return local;
    };
    ASSERT_TRUE(job.run(PrintFileBlock(0x0400, "SALES.LST") + PrintFileBlock(0, "NOSUCH.LST")));
    EXPECT_EQ(PrintedLines(job.pdf()), (std::vector<std::string>{"caf\u00e9 2", "tea 3"}));
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].filename(), "SALES.LST");
    // The file that is not on the host failed its command with the transfer's word on it.
    ASSERT_EQ(job.shell.boxes.size(), 1u);
    EXPECT_NE(job.shell.boxes[0].find("NOSUCH.LST"), std::string::npos) << job.shell.boxes[0];
}

TEST(PrintHostFiles, WithoutASessionNothingIsFetched)
{
    app::ui::SessionHostFiles transfer([] { return std::optional<transfer::FtxLink>(); });
    Notices notices;
    print::hostfiles::CachedHostFiles files(transfer, notices);
    std::string why;
    EXPECT_FALSE(files.Fetch("/usr/report", std::array<uint8_t, 18>{}, 0, why));
    EXPECT_NE(why.find("not available"), std::string::npos) << why;
}

// Writes what the host would send into the target the cache names, and notes the targets;
// asLink makes that target a link to a file elsewhere instead.
class RecordingTransfer final : public remotegui::HostFileTransfer {
public:
    bool Transfer(const remotegui::HostTransfer &t, std::string &) override
    {
        targets.push_back(t.target);
        modes.push_back(t.mode);
        std::error_code ec;
        fs::remove(t.target, ec);
        if (asLink)
            fs::create_symlink(*asLink, t.target);
        else
            std::ofstream(t.target) << "host text\n";
        return true;
    }
    std::optional<uint16_t> SessionHostNumber() const override { return std::nullopt; }
    std::vector<fs::path> targets;
    std::vector<uint8_t> modes;
    std::optional<fs::path> asLink;
};

TEST(PrintHostFiles, HostNamesLandOnlyInsideTheCacheFolder)
{
    RecordingTransfer transfer;
    Notices notices;
    print::hostfiles::CachedHostFiles files(transfer, notices);
    const std::array<uint8_t, 18> info{};
    const fs::path outside = platform::paths::userDataDir() / "private.txt";
    fs::create_directories(outside.parent_path());
    std::ofstream(outside) << "the user's own\n";

    struct Case {
        const char *host;
        bool fetched;
    };
    const Case cases[] = {
        {"/usr/reports/sales", true},
        {"../../private.txt", true}, // a name of the cache folder, not a way out of it
        {outside.c_str(), true},     // a local file outside the cache is never taken as it is
        {"..", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host);
        transfer.targets.clear();
        std::string why;
        const auto local = files.Fetch(c.host, info, 0, why);
        ASSERT_EQ(local.has_value(), c.fetched) << why;
        if (!c.fetched)
            continue;
        ASSERT_EQ(transfer.targets.size(), 1u);
        EXPECT_EQ(*local, transfer.targets[0]);
        const fs::path folder = fs::canonical(local->parent_path());
        EXPECT_EQ(folder, fs::canonical(remotegui::CacheConfig::Load().folder));
        EXPECT_NE(fs::canonical(*local), fs::canonical(outside));
    }
    std::ifstream kept(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own\n");

    // A link in the cache folder is never handed out, wherever it points.
    transfer.asLink = outside;
    std::string why;
    EXPECT_FALSE(files.Fetch("/usr/reports/linked", info, 0, why));
    EXPECT_NE(why.find("no plain file"), std::string::npos) << why;

    // The fetch's translation reaches the transfer; text pages always travel as text.
    transfer.asLink.reset();
    transfer.modes.clear();
    ASSERT_TRUE(files.Fetch("/usr/doc/letter", info, 1, why));
    ASSERT_TRUE(files.Fetch("/usr/doc/notes.txt", info, 0, why));
    EXPECT_EQ(transfer.modes, (std::vector<uint8_t>{1, 2}));
}

} // namespace
