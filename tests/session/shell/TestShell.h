// The application shell the session wire's tests and its fuzz entry install: answers the test
// sets, a fake clock, and a main frame stand-in for the socket notices. No test framework in
// it, so the libFuzzer build links it too.
#pragma once

#include "session/SessionShell.h"

#include "platform/messagetarget.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sessiontest {

// Time moves only when the wire waits: each idle slice adds its length.
class FakeClock final : public session::Clock {
public:
    uint64_t nowMs() override { return m_now; }
    void idle(std::chrono::milliseconds slice, int socket) override;
    void advance(uint64_t ms) { m_now += ms; }
    // Runs before each idle slice, so that a peer on another thread answers what it was sent
    // before the fake time passes.
    std::function<void()> beforeIdle;

private:
    uint64_t m_now = 1'000'000;
};

// The main frame's socket notices: the close of the TCP service connection closes it.
class FrameStandIn : public platform::MessageTarget {
public:
    FrameStandIn();
    int closeEvents = 0;

private:
    platform::LResult onTcpServerSocket(const platform::Message &m);
    static const platform::MessageHandler kHandlers[];
};

class TestShell : public session::SessionShell {
public:
    session::Clock &clock() override { return fake ? static_cast<session::Clock &>(fakeClock) : steady; }
    uint32_t options() const override { return optionWord; }
    uint32_t linkBits() const override { return links; }
    bool IsConnected() const override { return connected; }
    platform::TargetId mainWindow() const override { return frame.id(); }
    int serviceSocket() const override { return udpSocket; }
    int emulationSocket() const override { return emulation; }
    std::array<uint8_t, 6> GetClientSerial() const override { return {1, 2, 3, 4, 5, 6}; }
    uint16_t GetWtsClientId() const override { return 0x1234; }
    session::SerialLine *serialLine() override { return serial; }
    int messageBox(const std::string &text, session::BoxKind kind) override;
    void WarnUnsupported(const std::string &text) override { unsupported.push_back(text); }
    void MessageBeep(unsigned type) override { beeps.push_back(type); }
    void ReconnectAfterLoss() override { ++reconnects; }
    void setStatusText(const std::string &text) override { statusTexts.push_back(text); }
    void showCountDown(const std::string &text) override { countDowns.push_back(text); }
    void postDisconnect() override { ++disconnects; }
    std::unique_ptr<session::crypt::CSimpleEncript> NewEncryptObj(int socket) override;
    bool keyboardTraces() const override { return keyTraces; }
    bool PeekAndPump() override
    {
        if (onPump)
            onPump();
        return SessionShell::PeekAndPump();
    }

    bool fake = false;
    FakeClock fakeClock;
    session::SteadyClock steady;
    uint32_t optionWord = 0;
    bool keyTraces = false;
    uint32_t links = session::kLinkNetwork;
    bool connected = false;
    int udpSocket = -1;
    int emulation = -1;
    session::SerialLine *serial = nullptr;
    bool makeEncryption = false;
    FrameStandIn frame;
    std::deque<int> answers;            // next message box answers; empty: the default
    std::vector<std::string> boxes;     // texts shown
    std::vector<std::string> unsupported;
    std::vector<unsigned> beeps;
    std::vector<std::string> statusTexts;
    std::vector<std::string> countDowns;
    int reconnects = 0;
    int disconnects = 0;
    std::function<void()> onPump; // runs at each round of the message loop the wire asks for
};

} // namespace sessiontest
