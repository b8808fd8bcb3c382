// The event list, the callback registration read from the host's command and the event record.
#include "terminal/WMEvents.h"

#include <algorithm>
#include <cstdio>

#include "platform/bytes.h"

namespace terminal {

std::string_view GetEventName(uint16_t code)
{
    for (const EventInfo &e : kEventList)
        if (e.code == code)
            return e.name;
    return {};
}

std::optional<CCallBack> CCallBack::FromCommand(std::span<const uint8_t> packet)
{
    if (packet.size() < kPacketSize)
        return std::nullopt;
    const uint8_t *p = packet.data();
    CCallBack c;
    c.npid = platform::loadLe16(p + 16);
    c.win = platform::loadLe16(p + 18);
    c.event = platform::loadLe16(p + 20);
    c.mask = platform::loadLe16(p + 22);
    c.procSegment = platform::loadLe16(p + 24);
    c.procOffset = platform::loadLe32(p + 26);
    c.callbackSegment = platform::loadLe16(p + 30);
    c.callbackOffset = platform::loadLe32(p + 32);
    c.msgtime1 = platform::loadLe32(p + 36);
    c.msgtime2 = platform::loadLe32(p + 40);
    c.msgtime3 = platform::loadLe16(p + 44);
    c.msgtime4 = p[46];
    std::copy_n(p + 47, c.run_time.size(), c.run_time.begin());
    return c;
}

std::string CCallBack::Describe() const
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "\n\t->CALLBACK[npid=%u, win=%u, event=0x%04x, mask=0x%04x, proc=0x%04x:%08x, "
                  "callback=0x%04x:%08x]",
                  unsigned(npid), unsigned(win), unsigned(event), unsigned(mask),
                  unsigned(procSegment), unsigned(procOffset), unsigned(callbackSegment),
                  unsigned(callbackOffset));
    return text;
}

DWMMSG BuildDwmMsg(const CCallBack &c, const EventData &d)
{
    using platform::storeLe16;
    using platform::storeLe32;
    DWMMSG m{};
    uint8_t *p = m.data();
    storeLe16(p + 10, c.event);
    storeLe16(p + 12, c.npid);
    storeLe16(p + 14, c.win);
    storeLe16(p + 16, d.wParam1);
    storeLe16(p + 18, d.wParam2);
    storeLe32(p + 20, d.lParam1);
    storeLe32(p + 24, d.lParam2);
    std::copy(d.sParam1.begin(), d.sParam1.end(), p + 28);
    std::copy(d.sParam2.begin(), d.sParam2.end(), p + 34);
    storeLe16(p + 40, c.npid);
    storeLe16(p + 42, c.procSegment);
    storeLe32(p + 44, c.procOffset);
    storeLe16(p + 48, c.callbackSegment);
    storeLe32(p + 50, c.callbackOffset);
    storeLe16(p + 54, c.win);
    std::copy_n(c.run_time.begin(), 30, p + 58);
    storeLe32(p + 88, c.msgtime1);
    storeLe32(p + 92, c.msgtime2);
    storeLe16(p + 96, c.msgtime3);
    p[98] = c.msgtime4;
    return m;
}

bool IsNavigationKey(uint32_t key, const KeyState &keys)
{
    if (keys.shift || keys.ctrl)
        return true;
    switch (key) {
    case vk::Escape: case vk::Home: case vk::End: case vk::Insert: case vk::Delete:
    case vk::Left: case vk::Up: case vk::Right: case vk::Down: case vk::Tab: case vk::Back:
        return true;
    default:
        return false;
    }
}

uint32_t KeyStateFlags(const KeyState &keys)
{
    return (keys.shift ? 0x01u : 0) | (keys.ctrl ? 0x04u : 0) | (keys.scrollLock ? 0x10u : 0) |
           (keys.numLock ? 0x20u : 0) | (keys.capsLock ? 0x40u : 0);
}

} // namespace terminal
