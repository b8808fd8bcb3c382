// The serial loop-back and emulation tests; see SerialLoopTest.h.
#include "app/diagnostics/SerialLoopTest.h"

#include "app/base/FrameIds.h"

#include "support/LibraryBoxes.h"

#include <algorithm>
#include <cstdio>

namespace app::ui {

namespace {

// Leads each control sequence the tests send: 'C', 'E' and 'e' in the loop-back, 'S' for the
// emulation test.
constexpr uint8_t kIac = 0xFF;
// Expected bytes where a difference hints at flow control: XON, XOFF, 'e' and 'g'.
constexpr uint8_t kFlowBytes[] = {17, 19, 101, 103};

const char *yesNo(bool on) { return on ? "TRUE" : "FALSE"; }

// At least two digits, more when needed: 10 gives 0x0a and 300 gives 0x12c.
std::string hex2(size_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%02zx", value);
    return text;
}

void append(std::vector<uint8_t> &to, std::string_view bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

} // namespace

// The trace hooks may be left empty, and calling an empty std::function would throw, hence the
// test. Hooks such as send, nowMs and box are called without one and must be set.
void SerialLoopTest::trace(const std::string &text) const
{
    if (m_hooks.trace)
        m_hooks.trace(text);
}

std::string SerialLoopTest::elapsed() const
{
    return std::to_string(unsigned(m_hooks.nowMs() - m_serialStart));
}

// Sends the test text piece by piece while building in m_expected the bytes that should come back.
// OnReceive() then collects the echo, and the test ends through End() when all of it is there or
// the period runs out.
void SerialLoopTest::Begin()
{
    m_expected.clear();
    m_received.clear();
    m_expected.reserve(kBufferSize);
    m_received.reserve(kBufferSize);
    m_bSerialTest = true;
    m_serialStart = m_hooks.nowMs();

    // Sends the whole piece but expects it back without skipFront bytes at its start and skipBack
    // bytes at its end.
    const auto sendPiece = [this](std::string_view piece, size_t skipFront, size_t skipBack) {
        m_hooks.send({reinterpret_cast<const uint8_t *>(piece.data()), piece.size()});
        append(m_expected, piece.substr(skipFront, piece.size() - skipFront - skipBack));
    };
    // The host takes the leading 0xFF 'C' as its start and the trailing 'e' and line feed as
    // its end; everything between comes back.
    const std::string start = std::string{char(kIac), 'C', char(kIac), 'E'} + "Serial Test [START]*************:\n";
    sendPiece(start, 2, 0);
    sendPiece(m_hooks.dateTime(), 0, 0);
    // Bytes 0 to 254 in order, so control characters are tested too, among them 17 and 19 from
    // kFlowBytes.
    std::string ramp(255, '\0');
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = char(i);
    sendPiece(ramp, 0, 0);
    const std::string end = std::string("\nSerial Test [END]*************") + char(kIac) + "e\n";
    // The piece ends in 0xFF, 'e' and a line feed; leaving off two makes 0xFF the last expected
    // byte.
    sendPiece(end, 0, 2);

    if (m_hooks.traceHex)
        m_hooks.traceHex("Sent (2)", m_expected);
    // A failed timer does not stop the test, but then only a complete echo ends it by itself.
    if (!m_hooks.setTimer(kPeriodMs))
        trace("\nFailed to set 1 minute Timer for emulation test");
}

void SerialLoopTest::OnReceive(std::span<const uint8_t> bytes)
{
    const size_t limit = std::min(m_expected.size(), kBufferSize);
    trace("\nSerial Test: Receiving " + std::to_string(bytes.size()) + " bytes -  Elapsed=" + elapsed() + " msec");
    if (m_hooks.traceHex)
        m_hooks.traceHex("Dumped", bytes);
    if (m_received.size() < limit) {
        // Bytes beyond the limit are dropped: with a limit of 400 and 390 held, a block of 25 adds
        // 10.
        const size_t take = std::min(bytes.size(), limit - m_received.size());
        m_received.insert(m_received.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(take));
        trace("-> Retrieving " + std::to_string(take) + " bytes (" + std::to_string(m_received.size()) + "/" +
              std::to_string(limit) + ")");
    }
    if (m_received.size() == limit)
        End();
}

bool SerialLoopTest::CompareTestBuffers(bool &flowControl)
{
    flowControl = false;
    if (m_hooks.traceHex)
        m_hooks.traceHex("\n***************Complete Received Buffer*****", m_received);
    // The length is tested first, so std::equal cannot read past the end of a short echo.
    if (m_received.size() >= m_expected.size() && std::equal(m_expected.begin(), m_expected.end(), m_received.begin()))
        return true;
    if (m_hooks.traceHex)
        m_hooks.traceHex("\n***************Complete Sent Buffer*****", m_expected);
    // Only the shared length is compared. An echo that is correct but stops after 120 of 400 bytes
    // gives 120 as the first difference, and `at < common` then keeps it from counting as flow
    // control.
    const size_t common = std::min(m_expected.size(), m_received.size());
    const size_t at = size_t(std::mismatch(m_expected.begin(), m_expected.begin() + std::ptrdiff_t(common),
                                           m_received.begin())
                                 .first -
                             m_expected.begin());
    if (at < common && std::ranges::find(kFlowBytes, m_expected[at]) != std::end(kFlowBytes))
        flowControl = true;
    trace("\nBuffers do match up to character " + hex2(at));
    m_firstDifference = at;
    return false;
}

void SerialLoopTest::End()
{
    // While a box is open both buffers are already empty, so a further OnReceive() finds 0 of 0
    // bytes and calls End() again; this turns it away.
    if (m_inEnd) {
        trace("\nExiting EndSerialTest() -> already entered !!");
        return;
    }
    m_inEnd = true;
    trace("\nEntering in EndSerialTest() - " + elapsed() + " msec elapsed" + " -> SerialTest=" +
          yesNo(m_bSerialTest) + ", EmulaTest=" + yesNo(m_bEmuTest));
    trace("\nEndSerialTest()-> Prior to CompareTestBuffers()");
    bool flowControl = false;
    // Must come before the buffers are cleared. It also sets m_firstDifference, which the report
    // uses only after a failure.
    const bool ok = CompareTestBuffers(flowControl);
    trace(std::string("- bRc=") + yesNo(ok));
    m_expected.clear();
    m_received.clear();
    trace("\nEndSerialTest()-> Serial Test Buffers freed !!");
    // The test is over whatever the answer; only a success may lead on to the emulation test.
    m_bSerialTest = false;

    std::string report = m_hooks.text(kReport);
    if (const size_t slot = report.find("%s"); slot != std::string::npos)
        report.replace(slot, 2, ok ? "SUCCESSFULL" : "FAILED");
    const auto addLine = [&report](const std::string &more) {
        if (!more.empty())
            report += "\n" + more;
    };
    int answer = msgbox::kIdOk;
    if (ok) {
        addLine(m_hooks.text(kOfferEmulation));
        answer = m_hooks.box(report, msgbox::kYesNo);
    } else {
        if (flowControl)
            addLine(m_hooks.text(kFlowControl));
        // Where the echo went wrong, for the user as well as the trace.
        addLine("The first difference is at byte " + std::to_string(m_firstDifference) + ".");
        m_hooks.box(report, msgbox::kOk);
    }
    // Only a good echo and a Yes keep the connection; the other outcomes disconnect.
    if (ok && answer == msgbox::kIdYes)
        StartEmulationTest();
    else
        m_hooks.postCommand(cmd::kDisconnect);
    trace("\nEndSerialTest()-> EXITED - " + elapsed() + " msec elapsed");
    m_inEnd = false;
}

void SerialLoopTest::StartEmulationTest()
{
    const auto [columns, rows] = m_hooks.viewCells();
    // For a view of 80 columns and 24 rows this is 0xFF, 'S' and "80,24;".
    const std::string request =
        std::string{char(kIac), 'S'} + std::to_string(columns) + "," + std::to_string(rows) + ";";
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(request.data()), request.size());
    m_hooks.send(bytes);
    if (m_hooks.traceHex)
        m_hooks.traceHex("Sent (3)", bytes);
    m_bEmuTest = true;
    m_dwTestStart = m_hooks.nowMs();
    // Both tests end through PeriodElapsed(). End() has cleared m_bSerialTest by now, so the next
    // expiry is taken as the emulation test's.
    if (!m_hooks.setTimer(kPeriodMs))
        trace("\nFailed to set timer for end of emulation test");
}

void SerialLoopTest::PeriodElapsed()
{
    // A message box below may let the timer's event in again before this call has finished.
    if (m_inElapsed)
        return;
    m_inElapsed = true;
    const uint64_t now = m_hooks.nowMs();
    trace("\nEmulaTestElapsed() (" + std::to_string(unsigned(now - m_dwTestStart)) + " msec) - SerialTest=" +
          yesNo(m_bSerialTest) + ", EmulaTest=" + yesNo(m_bEmuTest));
    // Stopped before End(), which may start the emulation test and its own timer; stopping it
    // afterwards would kill that new one.
    m_hooks.killTimer();
    if (m_bSerialTest) {
        // The host did not echo everything in time.
        End();
    } else if (m_bEmuTest) {
        trace("\nEmulation Test time (" + std::to_string(unsigned(now - m_dwTestStart)) +
              " msec) elapsed: will disconnect...");
        int answer = msgbox::kIdNo;
        // The line drop is offered once. A later expiry, or an empty offer text, keeps the answer
        // at No and goes on to the closing message and the disconnect.
        if (!m_bEmuTestAsked) {
            m_bEmuTestAsked = true;
            if (const std::string ask = m_hooks.text(kOfferDrop); !ask.empty())
                answer = m_hooks.box(ask, msgbox::kYesNo);
        }
        if (answer == msgbox::kIdYes) {
            trace("\n**************\nSimulate dropping line...");
            m_hooks.dropLine();
        } else {
            trace("\n**************\nEmulation Test Elapsed: Closing !!");
            m_hooks.box(m_hooks.text(kPeriodOver), msgbox::kOk);
            m_hooks.postCommand(cmd::kDisconnect);
        }
    }
    m_inElapsed = false;
}

// Ends either test without a report or a disconnect. The timer is stopped first, so that no expiry
// is left to come for a test that is over.
void SerialLoopTest::Stop()
{
    if (m_bSerialTest || m_bEmuTest)
        m_hooks.killTimer();
    m_bSerialTest = m_bEmuTest = false;
    m_expected.clear();
    m_received.clear();
}

} // namespace app::ui
