// The program itself (orvexws, the remote GUI switched on in its settings) on a session with
// the DWM play host: commands go to it as a host program sends them, answers come back, and
// the growth of the program's memory is read from /proc.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "tests/host/dwm/DwmPlayHost.h"
#include "platform/registry.h"
#include "address_sanitizer.h"
#include "testprocess.h"

namespace remotegui::test {

using namespace std::chrono_literals;
using dwmhost::Bytes;
using dwmhost::Command;
using dwmhost::Packet;

// Host class codes of the protocol.
inline constexpr int kForm = 0x100, kButton = 0x210, kFrame = 0x310, kLabel = 0x410, kPicture = 0x530, kListBox = 0x610, kTreeList = 0x640;

class ProgramDwmSession : public ::testing::Test {
protected:
    // Held: the host keeps its answer to the session's START until the test lets it go, so that
    // the program takes the first commands while it still starts its session.
    enum class SessionStart { Answered, Held };

    // Starts the program on its own session; the host lives for lifetime.
    void Start(std::chrono::seconds lifetime = 240s, SessionStart start = SessionStart::Answered)
    {
        platform::Registry::shared().setValue(platform::RegRoot::CurrentUser, "Software\\QSC\\OrvexWS\\Frame Info",
                                              "DWM Support", platform::RegValue::text("Yes"));
        // The play host listens on a port of its own, not the Q-Windows server's: without this
        // the program would ask at its start which one to prefer, and nobody answers here.
        platform::Registry::shared().setValue(platform::RegRoot::CurrentUser, "Software\\QSC\\OrvexWS\\Frame Info",
                                              "Q-Windows Preferred", platform::RegValue::text("No"));
        m_host = std::make_unique<dwmhost::DwmPlayHost>(lifetime);
        ASSERT_EQ(m_host->startError(), "");
        m_host->HoldSessionStart(start == SessionStart::Held);
        const std::string profile =
            std::string(ORVEXWS_TEST_ROOT) + "/dwmhost-" + std::to_string(::getpid()) + ".QPF";
        ASSERT_TRUE(m_host->WriteProfile(profile));
#if defined(ORVEXWS_ADDRESS_SANITIZER)
        // Freed memory the address sanitizer holds back (256 MB by default) would count as the
        // commands'; a small quarantine still catches a use soon after a free.
        const char *options = ::getenv("ASAN_OPTIONS");
        ::setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":quarantine_size_mb=16").c_str(), 1);
#endif
        m_program = std::make_unique<orvextest::TestProcess>(std::vector<std::string>{ORVEXWS_PROGRAM, profile},
                                                             orvextest::TestProcess::Output::Discarded);
        ASSERT_TRUE(m_host->WaitForDwm(120s)) << "the program took no DWM connection";
        m_startedMb = StatusMb("VmRSS:");
    }

    // Sends the packets of one command and takes its answer (and the data answer its mode
    // announces); none when nothing came within limit.
    std::optional<Packet> Run(const Bytes &packets, std::chrono::milliseconds limit = 30s)
    {
        if (!m_host->Send(packets))
            return std::nullopt;
        std::optional<Packet> answer = m_host->Answer(limit);
        if (answer && (answer->header.mode & 1) && answer->header.cmd != 79 && answer->header.cmd != 80)
            m_data = m_host->Answer(limit);
        return answer;
    }
    int32_t Rc(const Bytes &packets)
    {
        const std::optional<Packet> answer = Run(packets);
        EXPECT_TRUE(answer) << "no answer";
        return answer ? answer->header.rc : -99;
    }
    // A command with its texts in a second packet.
    static Bytes WithTexts(uint16_t cmd, const Bytes &params, const std::vector<std::string> &texts)
    {
        Bytes all = Command(cmd, params, 1);
        const Bytes second = dwmhost::StringsPacket(texts);
        all.insert(all.end(), second.begin(), second.end());
        return all;
    }
    int32_t NewWindow(int left, int top, int width, int height, int type, int father)
    {
        return Rc(Command(131, dwmhost::Longs({left, top, width, height, type, father})));
    }

    // The processor time the program's threads have run so far, from the scheduler's counts: a
    // cost that the machine's other work does not add to, as it adds to the wall clock's.
    std::chrono::nanoseconds ProgramProcessorTime() const
    {
        long long total = 0;
        std::error_code gone;
        for (const auto &task : std::filesystem::directory_iterator(
                 "/proc/" + std::to_string(m_program->pid()) + "/task", gone)) {
            std::ifstream counts(task.path() / "schedstat");
            long long onProcessor = 0;
            if (counts >> onProcessor)
                total += onProcessor;
        }
        return std::chrono::nanoseconds(total);
    }
    // A line of the program's /proc status in MB (VmRSS:, VmHWM:); none once it is gone.
    std::optional<long> StatusMb(const std::string &key) const
    {
        std::ifstream status("/proc/" + std::to_string(m_program->pid()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind(key, 0) == 0)
                return std::stol(line.substr(key.size())) / 1024;
        return std::nullopt;
    }
    // How far the program's peak resident memory rose over what it held once it had started:
    // what the commands took (and, under the address sanitizer, its shadow and red zones).
    std::optional<long> PeakGrowthMb() const
    {
        const std::optional<long> peak = StatusMb("VmHWM:");
        if (!peak || !m_startedMb)
            return std::nullopt;
        return *peak - *m_startedMb;
    }
    bool ProgramRuns() const { return m_program && !m_program->waitExit(0ms); }

    std::unique_ptr<dwmhost::DwmPlayHost> m_host;
    std::unique_ptr<orvextest::TestProcess> m_program;
    std::optional<Packet> m_data;
    std::optional<long> m_startedMb;
};

} // namespace remotegui::test
