// The demo host's "putfile" and "getfile": the FTX_REC and FTX_SEND streams it types, and the
// program's peripherals moving the files over a live session with the demo host's file store,
// the PC side confined to the transfer folder as the view confines it.
#include "ftx_test_support.h"

#include "DemoHostCommands.h"

#include "app/peripherals/FtxPeripherals.h"
#include "terminal/HostFileNames.h"

namespace ftxtest {
namespace {

TEST_F(FtxTest, DemoHostPutsAndGetsAFile)
{
    using demohost::DemoHostCommand;
    const std::string put = "\x1b}DEMO/WELCOME.TXT,welcome.txt,\x88\x08\r", get = "\x1b{welcome.txt,DEMO/RETURNED.TXT,\x88\x08\r";
    EXPECT_EQ(DemoHostCommand("putfile", "DEMO")->substr(0, put.size()), put);
    EXPECT_EQ(DemoHostCommand("getfile", "DEMO")->substr(0, get.size()), get);

    connect(Transport::Tcp);
    writeFile(hostFile(std::string(demohost::kDemoHostFile)), std::string(demohost::kDemoWelcomeText));
    terminal::ui::ChainEnd end;
    app::ui::FtxPeripherals peripherals([this] { return std::optional(link); }, {}, end);
    const auto transferFolder = localDir / "Transfer";
    std::filesystem::create_directories(transferFolder);
    const auto pcPath = terminal::PathInFolder(transferFolder, demohost::kDemoPcFile);
    ASSERT_TRUE(pcPath);

    terminal::ui::TransferJob putJob{std::string(demohost::kDemoHostFile), pcPath->string(), 1, false, {}};
    EXPECT_EQ(peripherals.RunTransfer(putJob), 0);
    EXPECT_EQ(readFile(*pcPath), demohost::kDemoWelcomeText);

    terminal::ui::TransferJob getJob{pcPath->string(), std::string(demohost::kDemoReturnedFile), 0, false, {}};
    EXPECT_EQ(peripherals.RunTransfer(getJob), 0);
    EXPECT_TRUE(sameFiles(*pcPath, hostFile(std::string(demohost::kDemoReturnedFile))));

    // Without a session the transfer cannot run, and says so.
    app::ui::FtxPeripherals none([] { return std::optional<transfer::FtxLink>(); }, {}, end);
    EXPECT_EQ(none.RunTransfer(putJob), terminal::ui::kTransferNotRun);
}

} // namespace
} // namespace ftxtest
