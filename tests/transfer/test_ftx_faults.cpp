// Every fault script of the host's file service ends the transfer within its bound, and the
// old local file stays as it was.
#include "ftx_test_support.h"

#include "transfer/FtxStrings.h"

#include <algorithm>

namespace ftxtest {
namespace {

using Fault = sessiontest::HostFileStore::Fault;
using namespace transfer;

enum : int16_t { OPEN = 401, READ = 402, WRITE = 403, READBLOCK = 409, TCP_READ = 501, TCP_WRITE = 502 };

struct ReceiveFault {
    const char *name;
    Transport transport;
    int level;
    int16_t command;
    Fault fault;
    int16_t code;
    bool succeeds;
    uint16_t error; // the engine's code (0: none of its own)
    double bound;   // seconds
};

void PrintTo(const ReceiveFault &f, std::ostream *os) { *os << f.name; }

class ReceiveFaults : public FtxTest, public ::testing::WithParamInterface<ReceiveFault> {};

TEST_P(ReceiveFaults, EndWithinTheirBoundAndKeepTheOldFile)
{
    const ReceiveFault &f = GetParam();
    connect(f.transport);
    link.sessionLevel = f.level;
    const std::string bytes = randomBytes(300000);
    writeFile(hostFile("F.BIN"), bytes);
    writeFile(local("f.bin"), "the old file");
    files->script(f.command, f.fault, f.code);
    const Outcome o = receive("F.BIN", local("f.bin"));
    EXPECT_EQ(o.ok, f.succeeds);
    EXPECT_EQ(o.error, f.error);
    EXPECT_LT(o.seconds, f.bound);
    EXPECT_EQ(readFile(local("f.bin")), f.succeeds ? bytes : "the old file");
    EXPECT_EQ(localEntries(), 1u);
    // The session still serves the next transfer.
    files->clearScripts();
    const Outcome next = receive("F.BIN", local("g.bin"));
    EXPECT_TRUE(next.ok) << next.error;
}

const ReceiveFault kReceiveFaults[] = {
    {"WrongReadBlock", Transport::Udp, 0, READ, Fault::WrongBlock, 0, false, 0, 3},
    {"SilentReadBlock", Transport::Udp, 1, READBLOCK, Fault::Silence, 0, false, ftxerr::kExchange - ftxerr::kExchange, 20},
    {"OpenRefused", Transport::Tcp, 1, OPEN, Fault::ErrorCode, 5, false, 5, 3},
    {"CloseMidStream", Transport::Tcp, 1, TCP_READ, Fault::CloseMidStream, 0, false, ftxerr::kExchange, 5},
    {"Stall", Transport::Tcp, 1, TCP_READ, Fault::Stall, 0, false, 0, 5},
    {"ExtraBytes", Transport::Tcp, 1, TCP_READ, Fault::ExtraBytes, 0, true, 0, 5},
    {"EncryptedCloseMidStream", Transport::Encrypted, 1, TCP_READ, Fault::CloseMidStream, 0, false, ftxerr::kExchange, 5},
};
INSTANTIATE_TEST_SUITE_P(Scripts, ReceiveFaults, ::testing::ValuesIn(kReceiveFaults),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(FtxTest, AStoppedReceiveSaysItWaitsForTheHostToClose)
{
    connect(Transport::Tcp);
    link.sessionLevel = 1;
    writeFile(hostFile("F.BIN"), randomBytes(300000));
    files->script(TCP_READ, Fault::Stall, 0);
    const Outcome o = receive("F.BIN", local("f.bin"));
    EXPECT_FALSE(o.ok);
    // The user ended the stall (the quiet owner answers Cancel): the box names no file.
    EXPECT_EQ(owner->waitBoxes, (std::vector<std::string>{FtxText(txt::kRemoveTitle), FtxText(txt::kErasing)}));
    // The box counts down the seconds the wait has left, from the whole wait.
    ASSERT_FALSE(owner->countDowns.empty());
    EXPECT_EQ(owner->countDowns.front(), link.closeWaitMs / 1000);
    EXPECT_TRUE(std::is_sorted(owner->countDowns.rbegin(), owner->countDowns.rend()));
    EXPECT_FALSE(owner->waitBoxOpen);
}

TEST_F(FtxTest, SendFaultsStopTheTransfer)
{
    connect(Transport::Tcp);
    const std::string bytes = randomBytes(300000);
    writeFile(local("s.bin"), bytes);

    // The host stops a stream with code 23: the partial host file is kept.
    files->script(TCP_WRITE, Fault::NoticeMidWrite, 23);
    Outcome o = send(local("s.bin"), "S.BIN");
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, ftxerr::kHostNotice);
    EXPECT_LT(o.seconds, 5.0);
    EXPECT_TRUE(std::filesystem::exists(hostFile("S.BIN")));
    EXPECT_FALSE(hostSaw("ERASE"));

    // A WRITE answer naming another block stops a level-0 send with code 6.
    link.tcpFilePath = false;
    link.sessionLevel = 0;
    files->script(WRITE, Fault::WrongBlock);
    o = send(local("s.bin"), "S.BIN");
    EXPECT_EQ(o.error, ftxerr::kBlockNumber);
    EXPECT_TRUE(hostSaw("ERASE S.BIN"));

    ASSERT_TRUE(send(local("s.bin"), "S.BIN").ok) << "the session still serves";
    EXPECT_EQ(readFile(hostFile("S.BIN")), bytes);
}

} // namespace
} // namespace ftxtest
