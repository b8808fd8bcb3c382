// The executor's events: queued with a notice to the host, which fetches them with cwGetMsg,
// or pushed at once; and the event trace.
#include "remotegui/CDwm.h"

#include <cstdio>

#include "platform/bytes.h"
#include "remotegui/CommandTable.h"

namespace remotegui {

using platform::loadLe16;
using platform::loadLe32;

// In push mode the result tells whether the send returned a positive count. In queue mode it is
// true as soon as the record is queued, whether or not the host ever fetches it.
bool CDwm::PostEvent(terminal::CWMObj &, const terminal::DWMMSG &record)
{
    if (m_push)
        return PushEvent(record) > 0;
    MakeRequest(record);
    return true;
}

// Sends one notice byte per record, not one per filled queue, and keeps the record itself until
// TakeEvent hands it out.
int32_t CDwm::MakeRequest(const terminal::DWMMSG &record)
{
    const uint8_t notice = kEventNotice;
    m_host.EmulationSend(std::span<const uint8_t>(&notice, 1));
    // The trace runs before the new record is queued, so the count and the list show only the
    // events the host has not fetched yet.
    if (m_host.TraceOn()) {
        std::string trace = "\n\n------MakeRequest()----------------------------------";
        if (!m_events.empty()) {
            trace += "\n*********** ATTENTION *************\nThere were " + std::to_string(m_events.size()) +
                     " messages queued ALREADY available !!!";
            for (size_t i = 0; i < m_events.size(); ++i) {
                trace += "\nmsg[" + std::to_string(i) + "/" + std::to_string(m_events.size()) + "]";
                trace += DumpEvent(m_events[i], false, " ");
            }
            trace += "\n***********************************\nAdding new message...";
        }
        m_host.Trace(trace + DumpEvent(record, false, {}));
    }
    m_events.push_back(record);
    return 0;
}

// Sends exactly one record per call, the oldest. With A and B waiting and C new, A goes out and B
// and C stay; with an empty queue the new record goes straight through.
long CDwm::PushEvent(const terminal::DWMMSG &record)
{
    m_events.push_back(record);
    // A copy, since pop_front destroys the element that front refers to.
    const terminal::DWMMSG oldest = m_events.front();
    m_events.pop_front();
    std::array<uint8_t, kEventPacketSize> packet{};
    // The queue is tested after the pop, so the mode announces further records only when some
    // remain behind this one.
    DwmHeader{kCwGetMsg, uint16_t(m_events.empty() ? 0 : CMODE_WAIT_FOR_OTHER), uint32_t(kEventPacketSize), 0, 0, 0}
        .Write(packet);
    std::copy(oldest.begin(), oldest.end(), packet.begin() + kDwmHeaderSize);
    return SendAnswer(packet);
}

// Answers in place: only the mode and the record's bytes are written, the rest of the command's
// header stays as it came.
int32_t CDwm::TakeEvent(std::span<uint8_t> packet)
{
    // A packet too short for header and record counts as an empty queue too; the record then stays
    // queued.
    if (m_events.empty() || packet.size() < kEventPacketSize) {
        m_host.Trace("\n------>Error: MsgQueue is empty !!!!!!!!!!!");
        return 1;
    }
    const terminal::DWMMSG record = m_events.front();
    m_events.pop_front();
    platform::storeLe16(packet.data() + hdr::mode, m_events.empty() ? 0 : CMODE_WAIT_FOR_OTHER);
    std::copy(record.begin(), record.end(), packet.begin() + kDwmHeaderSize);
    if (m_host.TraceOn())
        m_host.Trace(DumpEvent(record, true, {}));
    return 0;
}

// Reads the record by fixed byte offsets, little-endian, up to its last byte at 98.
std::string CDwm::DumpEvent(const terminal::DWMMSG &record, bool asAnswer, std::string_view prefix)
{
    const uint8_t *r = record.data();
    auto u16 = [r](size_t at) { return unsigned(loadLe16(r + at)); };
    auto u32 = [r](size_t at) { return unsigned(loadLe32(r + at)); };
    const uint16_t event = uint16_t(u16(10));
    // The number is sign-extended from 16 bits, so 0xFFFF is looked up as -1.
    const int32_t window = int16_t(u16(14));
    std::string name(terminal::GetEventName(event));
    char line[320];
    if (name.empty()) {
        std::snprintf(line, sizeof line, "Unknown event - %u (0x%08x)", unsigned(event), unsigned(event));
        name = line;
    }
    std::string out = prefix.empty() ? "\n>>>>>>>>>>>>>>> DWM Message >>>>>>>>>>>>>>>>>>>>>>>>" : std::string(prefix);
    // A quiet lookup leaves the current object and the focus alone, so tracing has no effect on
    // error reports; a window already gone is shown by number.
    const terminal::CWMObj *obj = LookupWindow(window, LookupMode::Quiet);
    const std::string described = obj ? obj->Describe(false) : "wnr=" + std::to_string(window);
    // The description is cut to 200 characters to leave room in the line buffer for the event's
    // name.
    std::snprintf(line, sizeof line, "\nEvent(0x%04x) %s %.200s", unsigned(event), name.c_str(), described.c_str());
    out += line;
    if (asAnswer) {
        std::snprintf(line, sizeof line,
                      "\n----- Message Data :\n wParam1=%u, wParam2=%u, lParam1=%u, lParam2=%u\n proc=0x%04x:%08x, "
                      "callback=0x%04x:%08x\n msgtime=%u, %u, %u, %u",
                      u16(16), u16(18), u32(20), u32(24), u16(42), u32(44), u16(48), u32(50), u32(88), u32(92),
                      u16(96), unsigned(r[98]));
        out += line;
        out += "\n run_time=";
        // These 30 bytes are printed raw, as 60 hex digits.
        for (size_t i = 58; i < 88; ++i) {
            std::snprintf(line, sizeof line, "%02x", unsigned(r[i]));
            out += line;
        }
        std::snprintf(line, sizeof line,
                      "\n num_msg=%u, status=%u, version=%u, sParam1=%u:%08x, sParam2=%u:%08x, pid=%u, proc_win=%u, "
                      "user=%u",
                      u16(0), u16(2), u16(4), u16(28), u32(30), u16(34), u32(36), u16(12), u16(54), u16(40));
        out += line;
    } else {
        std::snprintf(line, sizeof line, "\n wParam1=%u, wParam2=%u, lParam1=%u, lParam2=%u", u16(16), u16(18),
                      u32(20), u32(24));
        out += line;
    }
    return out + "\n------\n<<<<<<<<<<<<<<<< DWM Message <<<<<<<<<<<<<<<<<<<<<<<";
}

} // namespace remotegui
