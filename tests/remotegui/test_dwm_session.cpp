// A whole remote-GUI session: the session cycle asks the cycle test host for START_DWM, hands
// the service connection over, and the host's program talks DWM on it (the DWM test host's
// encoder): commands, answers, an event fetched after its notice, cwFinish, the session's end.
#include "DwmFixture.h"
#include "connection_test_support.h"

#include <poll.h>
#include <sys/socket.h>

#include "remotegui/RemoteGuiConnection.h"
#include "connection/SessionSockets.h"

namespace remotegui::test {
namespace {

using dwmhost::Bytes;
using dwmhost::Command;
namespace cyc = connection;

class DwmSessionTest : public cycletest::CycleTest {
protected:
    void StartDwmHost()
    {
        sessiontest::CycleTestHost::Options options;
        options.mode = 0x42;
        options.dwmAnswer = 0;
        options.dwmPort = 4321;
        startHost(options);
        shell.setExtOptions(cyc::ext::kRemoteGuiAllowed | cyc::ext::kNeverUdpWithQWindows);
        shell.dwmSupported = true;
    }

    // The host's program sends; the main frame's notice runs the batch once the bytes are in.
    void HostSends(int hostFd, const Bytes &bytes)
    {
        ASSERT_EQ(::send(hostFd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        const int ws = shell.dwmSocket();
        pollfd p{ws, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 2000), 1);
        gui.OnSocketNotice(ws, session::FD_READ, false);
    }

    std::vector<dwmhost::Packet> HostReads(int hostFd, size_t count)
    {
        std::vector<dwmhost::Packet> out;
        while (out.size() < count) {
            pollfd p{hostFd, POLLIN, 0};
            if (::poll(&p, 1, 2000) != 1)
                break;
            uint8_t buf[2048];
            const ssize_t n = ::recv(hostFd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            reader.Feed(buf, size_t(n));
            while (auto packet = reader.Next())
                out.push_back(*packet);
        }
        return out;
    }

    RecordingHost dwmHost;
    RemoteGuiConnection gui{dwmHost, [] { return std::make_unique<NoMediaCommands>(); }, shell.mainWindow()};
    dwmhost::AnswerReader reader;
};

TEST_F(DwmSessionTest, StartDwmCommandsAnswersAndFinish)
{
    StartDwmHost();
    shell.setRemoteGui(&gui);
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    ASSERT_TRUE(gui.live());
    const int hostFd = host->dwmConnection();
    ASSERT_GE(hostFd, 0);

    HostSends(hostFd, Join({Command(0, {}, 0, 0x33, 1), Command(24, {}, 0, 0x33, 1)}));
    auto answers = HostReads(hostFd, 2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].header.rc, 0);
    EXPECT_EQ(answers[0].header.pid, 0x33);
    EXPECT_EQ(answers[1].header.rc, -1);

    // A click on a host window: the notice goes out, the host fetches the record.
    gui.live()->MakeRequest(terminal::BuildDwmMsg({}, {1, 1, 1, 0, {}, {}}));
    EXPECT_EQ(dwmHost.emulation, (std::vector<uint8_t>{0xEF}));
    HostSends(hostFd, Join({Command(80, Bytes(99, 0)), Command(1)}));
    answers = HostReads(hostFd, 2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].header.cmd, 80);
    EXPECT_EQ(answers[0].header.rc, 0);
    EXPECT_EQ(dwmhost::ReadEvent(answers[0].body)->wParam2, 1);
    EXPECT_EQ(answers[1].header.cmd, 1);
    EXPECT_EQ(answers[1].header.rc, 0);

    // The session's end takes the connection; the executor goes on its delete message.
    CDwm *dwm = gui.live();
    cyc::CloseSessionSockets();
    EXPECT_FALSE(gui.live());
    EXPECT_EQ(dwmHost.deletes, 1);
    gui.OnDelete(dwm);
    shell.setRemoteGui(nullptr);
}

} // namespace
} // namespace remotegui::test
