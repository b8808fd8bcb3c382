/*
 * Carries a session's packets over the terminal view's RWM frames. SendPacket stores the target to
 * notify and registers this object as the waiter; the signal comes back through PacketSignal as a
 * posted message, and TakeAnswerPacket fetches the answer. The view may vanish at any time, so
 * calls test the QPointer and give a neutral result without it.
 */
#include "app/peripherals/SerialPacketCarrier.h"

#include "session/CPacket.h"
#include "terminal/ui/COrvexwsView.h"

#include "platform/messagequeue.h"

namespace app::ui {

transfer::SerialBlockStats &ProgramSerialStats()
{
    static transfer::SerialBlockStats stats;
    return stats;
}

SerialPacketCarrier::SerialPacketCarrier(terminal::ui::COrvexwsView *view, unsigned port)
    : m_view(view), m_stats(ProgramSerialStats()), m_statsFile(transfer::SerialStatsFile(int(port)))
{
    // A missing or short file leaves the record as it was.
    m_stats.LoadStats(m_statsFile);
}

SerialPacketCarrier::~SerialPacketCarrier()
{
    // The record is saved even when the view is gone. The waiter is withdrawn because the view's
    // carrier could otherwise signal a destroyed object.
    m_stats.SaveStats(m_statsFile);
    if (m_view)
        m_view->rwmp().ForgetWaiter(this);
}

void SerialPacketCarrier::MarkCharReceived()
{
    if (m_view)
        m_view->rwmp().MarkCharReceived();
}

bool SerialPacketCarrier::pendingAnswer() const { return m_view && m_view->rwmp().GetPendingAnswer(false); }

void SerialPacketCarrier::MarkSendTime()
{
    if (m_view)
        m_view->rwmp().MarkSendTime();
}

bool SerialPacketCarrier::SendPacket(std::span<const uint8_t> request, int blockLevel, platform::TargetId waiter)
{
    if (!m_view)
        return false;
    terminal::CRwmp &rwmp = m_view->rwmp();
    // What an earlier request left in the carrier is not this one's answer.
    rwmp.ClearPacket();
    // Set before sending, so a signal that comes during the send already has its target.
    m_waiter = waiter;
    return rwmp.SendPacket(request, blockLevel, this);
}

std::vector<uint8_t> SerialPacketCarrier::TakeAnswerPacket()
{
    if (!m_view)
        return {};
    terminal::CRwmp &rwmp = m_view->rwmp();
    // The first call, with an empty buffer, gives the size; the second fills the buffer and gives
    // the length to keep. Sizes of 120 and then 118 leave 118 bytes.
    std::vector<uint8_t> packet(rwmp.GetAnswerPacket({}, nullptr));
    if (!packet.empty())
        packet.resize(rwmp.GetAnswerPacket(packet, nullptr));
    return packet;
}

bool SerialPacketCarrier::TakePendingAnswer() { return m_view && m_view->rwmp().GetPendingAnswer(true); }

bool SerialPacketCarrier::LastCarRec() const { return m_view && m_view->rwmp().LastCarRec(); }

int SerialPacketCarrier::KeepAlive() { return m_view ? m_view->rwmp().KeepAlive() : 0; }

void SerialPacketCarrier::MuteTerminal(bool mute)
{
    if (m_view)
        m_view->MuteTerminal(mute, false);
}

void SerialPacketCarrier::PacketSignal(int code)
{
    // Posting returns at once, so the receiver handles the signal later from its own queue. Any
    // code other than 0 arrives as 1.
    platform::postMessage(m_waiter, session::WM_PACKETSIGNAL, code ? 1 : 0);
}

} // namespace app::ui
