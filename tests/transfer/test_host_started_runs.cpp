// A transfer the host starts without the dialog, through the program's peripherals against the
// test host's file store: the list its names make goes to the frame's runner in the form, with
// the rule for existing targets and the translation the host asked for, and the runner's result
// is the transfer's; where nobody can watch, the list runs quietly under the host's rule.
#include "ftx_test_support.h"

#include "app/peripherals/FtxPeripherals.h"
#include "terminal/FtxFlags.h"

#include <algorithm>

namespace ftxtest {
namespace {

using app::ui::HostListRun;
using transfer::TransferEntry;
using transfer::TransferList;

TEST_F(FtxTest, AHostStartedListGoesToTheRunnerInTheFormTheHostAsked)
{
    connect(Transport::Tcp);
    writeFile(hostFile("/r/a.txt:S"), "new a");
    writeFile(hostFile("/r/b.txt:S"), "new b");
    writeFile(hostFile("/r/c.bin:S"), "not matched");
    // Hidden from the panes, but named by the host's own pattern.
    writeFile(hostFile("/r/.h.txt:S"), "hidden h");
    const std::string pc = localDir.string() + "/";

    std::vector<TransferEntry> listed;
    std::optional<HostListRun> asked;
    std::optional<uint16_t> runnerResult = 501; // as a cancel in the progress dialog ends
    app::ui::FrameTransfers frame;
    frame.runList = [&](TransferList &list, const HostListRun &run) {
        listed = list.entries();
        asked = run;
        return runnerResult;
    };
    terminal::ui::ChainEnd end;
    app::ui::FtxPeripherals peripherals([this] { return std::optional(link); }, frame, end);

    // FTX_REC of a pattern, extended: hidden with a box (F2 0x40), Windows text (F2 0x04),
    // existing targets asked about (F1 selector 1).
    terminal::ui::TransferJob job{"/r/*.txt:S", pc, transfer::CTransferFile::kReceive, true,
                                  terminal::DecodeFtxFlags(0x81, 0x44, 0)};
    EXPECT_EQ(peripherals.RunTransfer(job), 501);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->display, 2);
    EXPECT_EQ(asked->mode, transfer::TranslateMode::Windows);
    EXPECT_EQ(asked->options, transfer::opt::kQuery);
    EXPECT_TRUE(asked->report);
    std::vector<std::string> sources;
    for (const TransferEntry &e : listed) {
        sources.push_back(e.source);
        EXPECT_EQ(e.direction, transfer::CTransferFile::kReceive);
    }
    std::sort(sources.begin(), sources.end());
    EXPECT_EQ(sources, (std::vector<std::string>{"/r/.h.txt:S", "/r/a.txt:S", "/r/b.txt:S"}));
    EXPECT_FALSE(std::filesystem::exists(local("a.txt"))) << "the runner moves the files, not the listing";

    // Nobody watches (an unattended run): the list moves quietly, and the host's question
    // about an existing target keeps it (the list stops there, as the skipped file's result).
    runnerResult.reset();
    EXPECT_EQ(peripherals.RunTransfer(job), 0);
    EXPECT_EQ(readFile(local("a.txt")), "new a");
    EXPECT_EQ(readFile(local("b.txt")), "new b");
    writeFile(hostFile("/r/a.txt:S"), "newer a");
    writeFile(hostFile("/r/b.txt:S"), "newer b");
    EXPECT_EQ(peripherals.RunTransfer(job), 7);
    EXPECT_EQ(readFile(local("a.txt")), "new a");
    EXPECT_EQ(readFile(local("b.txt")), "new b");
}

} // namespace
} // namespace ftxtest
