// ZMODEM on the COM port: lrzsz's sz on the other end of the pty pair, our engine reading the
// port itself while the reader thread is held, and the reader taking the line back afterwards.
#include "SerialFixture.h"

#include "RecordingProgress.h"
#include "transfer/CZmodem.h"

#include "platform/messagepump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace serial::test {
namespace {

using namespace std::chrono_literals;

TEST(SerialZmodem, AFileFromSzArrivesOverTheComPortAndTheReaderTakesTheLineBack)
{
    SocatPair pair;
    FrameStub frame;
    mapCom1(frame, pair);
    CSerial line(1, nullptr, true, frame);
    ASSERT_TRUE(line.IsConnected()) << line.openError();
    frame.line = &line;
    line.StartWatchThread();

    const std::filesystem::path root = std::filesystem::path(std::getenv("XDG_DATA_HOME"));
    const std::filesystem::path out = root / "received", source = root / "PAYLOAD.BIN";
    std::filesystem::create_directories(out);
    std::string payload(48 * 1024, '\0');
    std::mt19937 rng(21);
    for (char &c : payload)
        c = char(rng()); // every byte value, ZMODEM's escapes included
    std::ofstream(source, std::ios::binary) << payload;

    // The reader is held before sz starts: sz's first bytes ("rz\r" and its ZRQINIT) belong to
    // the transfer, and a reader still running would take them for the terminal.
    line.HoldReader(true);

    // sz talks on the host end of the pair, which it reads blocking.
    const int peer = ::open(pair.peerPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(peer, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, peer, 0);
    posix_spawn_file_actions_adddup2(&actions, peer, 1);
    std::string sourceArg = source.string();
    std::vector<char *> argv{const_cast<char *>("timeout"), const_cast<char *>("30"), const_cast<char *>("sz"),
                             const_cast<char *>("-q"), sourceArg.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(peer);

    transfer::test::RecordingProgress progress;
    transfer::test::AcceptingHost host;
    transfer::ZmodemSettings settings;
    settings.pcFolder = out.string();
    transfer::CZmodem engine(line, host, progress, settings);
    EXPECT_EQ(engine.receive(), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(out / "PAYLOAD.BIN", std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_TRUE(got.str() == payload) << got.str().size() << " of " << payload.size() << " bytes";
    EXPECT_EQ(frame.notifications, 0) << "the held reader took nothing of the transfer";

    line.HoldReader(false);
    pair.peerWrite("$ ");
    ASSERT_TRUE(frame.waitFor(2));
    EXPECT_EQ(frame.received, "$ ") << "nothing of the transfer is left for the terminal";
}

} // namespace
} // namespace serial::test
