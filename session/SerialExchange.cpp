// The exchange over a serial line: the request leaves in the terminal's RWM carrier and its
// answer comes back in it; every wait lets messages through, so the carrier's frames, its
// signals and the user's cancel arrive while it waits.
#include "session/CPacket.h"

#include "session/PacketCommands.h"
#include "session/SessionShell.h"
#include "session/SessionTrace.h"

#include <chrono>

namespace session {
namespace {

// Characters still arriving at the end of a try's wait extend it by one try, this often at
// most: a line that never falls silent must not hold the exchange for ever.
constexpr int kMaxWaitExtensions = 8;
// Tries the host's pending notice takes back, per exchange: a host that only ever asks for
// patience must not hold the exchange for ever either.
constexpr int kMaxPendingRepeats = 8;
constexpr auto kIdleStep = std::chrono::milliseconds(10);

uint64_t nowMs() { return shell().clock().nowMs(); }

// Looked up at every use: a message let through may end the line.
PacketCarrier *serialCarrier()
{
    SerialLine *line = shell().serialLine();
    return line && line->IsConnected() ? line->carrier() : nullptr;
}

} // namespace

bool CPacket::SerialSend()
{
    if (!SetTimeouts())
        return false;
    SerialLine *line = shell().serialLine();
    if (!line || !line->IsConnected()) {
        trace("\nSerial connection was lost !!:m_serialcom=%p", static_cast<void *>(line));
        return false;
    }
    BuildRequest();
    PacketCarrier *carrier = line->carrier();
    if (!carrier) {
        trace("\n%s: no terminal to carry the request", m_caption.c_str());
        return false;
    }
    // The level is chosen once per exchange; later tries take the one the failures gave.
    if (m_try <= 1)
        m_serialBlockLevel = m_command == cmd::WRITE || m_command == cmd::WRITEBLOCK ? 0 : carrier->LevelForSize(m_request.size());
    if (!carrier->SendPacket(m_sendBuffer, m_serialBlockLevel, signalTarget())) {
        trace("\n%s: the serial line did not take the request", m_caption.c_str());
        return false;
    }
    return true;
}

bool CPacket::SerialDo()
{
    if (PacketCarrier *carrier = serialCarrier())
        carrier->MuteTerminal(true);
    bool result = false;
    m_try = 1;
    m_triesTakenBackByPending = 0;
    while (m_try <= m_plan.tries) {
        if (!SerialSend())
            break;
        if (RecvSerialResponse(m_answer)) {
            if (PacketCarrier *carrier = serialCarrier())
                carrier->RecordSent(m_request.size());
            result = true;
            break;
        }
        if (packetcanceled || m_errorAnswer)
            break;
        if (PacketCarrier *carrier = serialCarrier())
            m_serialBlockLevel = carrier->RecordFailure(m_request.size(), m_serialBlockLevel);
        ++m_try;
    }
    if (PacketCarrier *carrier = serialCarrier())
        carrier->MuteTerminal(false);
    return result && !m_errorAnswer;
}

bool CPacket::SerialReceive()
{
    PacketCarrier *carrier = serialCarrier();
    if (!carrier) {
        trace("\n%s: no terminal to carry the host's blocks", m_caption.c_str());
        return false;
    }
    carrier->MuteTerminal(true);
    m_try = 1;
    m_triesTakenBackByPending = 0;
    const bool result = RecvSerialResponse(m_answer);
    if (PacketCarrier *still = serialCarrier())
        still->MuteTerminal(false);
    return result && !m_errorAnswer;
}

bool CPacket::RecvSerialResponse(std::span<uint8_t> answer)
{
    if (!serialCarrier())
        return false;
    StartWait();
    trace("\n****** _WAIT_SERIAL_ANSWER [%s] (retry=%d)***********", m_caption.c_str(), m_try);
    m_dataSignal = m_resyncSignal = false;
    uint64_t start = nowMs();
    int extensions = 0;
    bool found = false, timedOut = false;
    for (;;) {
        PacketCarrier *carrier = serialCarrier();
        if (m_resyncSignal || !carrier)
            break;
        if (nowMs() - start >= m_plan.perTryWaitMs) {
            if ((m_dataSignal || carrier->LastCarRec()) && extensions < kMaxWaitExtensions) {
                ++extensions;
                m_dataSignal = m_resyncSignal = false;
                start = nowMs();
                m_plan.countDownTotal = uint16_t(m_plan.countDownTotal + m_plan.secondsPerTry);
                trace("Receiving data.........\n");
                continue;
            }
            timedOut = true;
            break;
        }
        if (!LoopCounter(false))
            break;
        if (!shell().PeekAndPump())
            shell().clock().idle(kIdleStep, -1);
        carrier = serialCarrier();
        if (!carrier)
            break;
        if (carrier->TakePendingAnswer()) {
            // The host asked for patience: this try does not count.
            if (m_try > 1 && m_triesTakenBackByPending < kMaxPendingRepeats) {
                --m_try;
                ++m_triesTakenBackByPending;
            }
            trace("\n%s: the host's answer is pending", m_caption.c_str());
            break;
        }
        std::vector<uint8_t> packet = carrier->TakeAnswerPacket();
        size_t remaining = 0;
        if (!packet.empty() && ExtractAnswer(answer, packet, remaining)) {
            found = true;
            break;
        }
    }
    if (!shell().statusMessagesSuppressed())
        shell().restoreIdleStatus();
    if (m_resyncSignal)
        trace("ABORTED !!!");
    if (timedOut)
        trace("Wait Answer TIMEOUT !!!");
    if (found)
        trace("\n\n<<<<<<<< %s-(%s)[%d(0x%04x)] retry=[%u]----------", "SERIAL_PACKET_ANSWER", m_caption.c_str(),
              m_answerHeader.command, unsigned(uint16_t(m_answerHeader.command)), unsigned(m_try));
    return found;
}

} // namespace session
