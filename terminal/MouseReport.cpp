// The mouse report packet and event machine; see MouseReport.h.
#include "terminal/MouseReport.h"

#include "platform/bytes.h"

namespace terminal {

namespace {

constexpr uint8_t buttonBit(int button) { return uint8_t(1u << button); }

} // namespace

MouseReportBytes MouseReportPacket(uint16_t x, uint16_t y, uint8_t status, uint8_t extra)
{
    MouseReportBytes p{0xF2, 0xFF, status, extra};
    platform::storeLe16(&p[4], x);
    platform::storeLe16(&p[6], y);
    uint8_t check = 0;
    for (size_t i = 0; i < 8; ++i)
        check ^= p[i];
    p[8] = check;
    return p;
}

void MouseReporter::SetEvents(const std::array<uint8_t, 3> &masks, uint8_t mode, uint32_t check)
{
    m_bMouseChkError = check != 0;
    if (check != 0)
        return;
    m_MouseFlags = mode;
    m_ButtonEvents = masks;
}

MouseReporter::Outcome MouseReporter::Event(uint32_t mkFlags, int x, int y, int button, int event,
                                            const Context &ctx)
{
    Outcome out;
    uint8_t status = 0, extra = 0;
    if (button != NO_BUTTON && event != NO_BUTTON_EVENT) {
        if (button < 0 || button > SECONDARY_BUTTON)
            return out;
        if (!(m_ButtonEvents[size_t(button)] & event)) {
            out.contextMenu = ctx.menuBarHidden && button == SECONDARY_BUTTON && event == DOWN_EVENT;
            return out;
        }
    } else {
        event = NO_BUTTON_EVENT;
        const int held = mkFlags & MK_LBUTTON   ? MAIN_BUTTON
                         : mkFlags & MK_RBUTTON ? SECONDARY_BUTTON
                         : mkFlags & MK_MBUTTON ? MIDDLE_BUTTON
                                                : NO_BUTTON;
        if (held != NO_BUTTON && (m_ButtonEvents[size_t(held)] & DRAG_EVENT))
            status = buttonBit(held);
        else if (!(m_MouseFlags & kMouseReportMoves))
            return out;
    }

    const int px = x + ctx.scrollX, py = y + ctx.scrollY;
    const int cw = ctx.cellWidth > 0 ? ctx.cellWidth : 1, ch = ctx.cellHeight > 0 ? ctx.cellHeight : 1;
    std::pair<int, int> pos;
    if (m_MouseFlags & kMouseHalfCells)
        pos = {px / cw, 2 * py / ch};
    else if (m_MouseFlags & kMousePixels)
        pos = {px, py};
    else
        pos = {px / cw, py / ch};

    if (event == NO_BUTTON_EVENT && m_LastReport == pos)
        return out;
    m_LastReport = pos;

    if (event == DOWN_EVENT) {
        m_Down[size_t(button)] = {ctx.nowMs, pos.first, pos.second};
        out.capture = true;
        status = buttonBit(button);
    } else if (event == UP_EVENT) {
        out.release = true;
        const Down &d = m_Down[size_t(button)];
        if ((m_ButtonEvents[size_t(button)] & CLICK_EVENT) && ctx.nowMs - d.tick <= kClickMs &&
            d.x == pos.first && d.y == pos.second)
            extra = buttonBit(button);
    } else if (event == DOUBLECLICK_EVENT) {
        m_Down[size_t(button)] = {};
        status = uint8_t(0x10 << button);
    }
    if (m_MouseFlags & kMouseHalfCells)
        extra |= 0x08;
    out.packet = packet(pos.first, pos.second, status, extra, ctx);
    return out;
}

std::optional<MouseReportBytes> MouseReporter::packet(int x, int y, uint8_t status, uint8_t extra,
                                                      const Context &ctx) const
{
    if (m_bMouseChkError)
        status |= kMouseCheckError;
    if (!(status & kMouseCheckError) && !(m_bMouseOn && !ctx.pasting && !ctx.selecting))
        return std::nullopt;
    return MouseReportPacket(uint16_t(x), uint16_t(y), status, extra);
}

MouseReportBytes MouseReporter::KeepAlive() const
{
    return MouseReportPacket(0, 0, m_bMouseChkError ? kMouseCheckError : 0, 0);
}

} // namespace terminal
