// The serial loop-back test and the emulation test that may follow it. The host runs a program
// that echoes the test stream; the work station sends four pieces, collects what comes back
// (at most 10 seconds a period, bounded by the frame's timer 10) and reports whether it all
// came back unchanged. After a success the user may go on to the emulation test: the host is
// told the screen size and the session is dropped at the end of the next period.
//
// No widgets: the frame gives the hooks (sending, traces, boxes, its timer and commands).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app::ui {

class SerialLoopTest {
public:
    static constexpr size_t kBufferSize = 1000;
    static constexpr unsigned kPeriodMs = 10000;
    // The report and questions (strings of the program's table).
    static constexpr unsigned kReport = 1300, kPeriodOver = 1301, kOfferEmulation = 1302, kOfferDrop = 1303,
                              kConfirmStart = 1304, kFlowControl = 1305;

    struct Hooks {
        std::function<void(std::span<const uint8_t>)> send;
        std::function<void(const std::string &)> trace;
        std::function<void(std::string_view title, std::span<const uint8_t>)> traceHex;
        // A program box: text, type; the answer.
        std::function<int(const std::string &, unsigned)> box;
        // A string of the program's table, empty when it has none.
        std::function<std::string(unsigned)> text;
        std::function<bool(unsigned ms)> setTimer;
        std::function<void()> killTimer;
        std::function<void(int command)> postCommand;
        // The view's visible cells (columns, rows), 80 x 24 without a view.
        std::function<std::pair<unsigned, unsigned>()> viewCells;
        // Drops a modem call when the line works through one; false when there is none.
        std::function<bool()> dropLine;
        std::function<uint64_t()> nowMs;
        // The local date and time as the test stream carries it.
        std::function<std::string()> dateTime;
    };

    explicit SerialLoopTest(Hooks hooks) : m_hooks(std::move(hooks)) {}

    // Sends the test stream and arms the period; the caller has checked the connection.
    void Begin();
    void OnReceive(std::span<const uint8_t> bytes);
    // The end of a period (timer 10, or bytes that arrived too late).
    void PeriodElapsed();
    // The session ended: both tests stop without a report.
    void Stop();

    bool serialRunning() const { return m_bSerialTest; }
    bool emulationRunning() const { return m_bEmuTest; }
    uint64_t emulationElapsed() const { return m_hooks.nowMs() - m_dwTestStart; }
    const std::vector<uint8_t> &expected() const { return m_expected; }
    const std::vector<uint8_t> &received() const { return m_received; }

    // Whether the received bytes equal the expected ones; flowControl tells whether the first
    // difference is at a byte a flow control or the host's line discipline may have taken.
    bool CompareTestBuffers(bool &flowControl);

private:
    void End();
    void StartEmulationTest();
    void trace(const std::string &text) const;
    std::string elapsed() const;

    Hooks m_hooks;
    bool m_bSerialTest = false;
    bool m_bEmuTest = false;
    bool m_bEmuTestAsked = false;
    bool m_inEnd = false;
    size_t m_firstDifference = 0; // of the last comparison that failed
    bool m_inElapsed = false;
    uint64_t m_dwTestStart = 0;
    uint64_t m_serialStart = 0;
    std::vector<uint8_t> m_expected;
    std::vector<uint8_t> m_received;
};

} // namespace app::ui
