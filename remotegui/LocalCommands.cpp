/*
 * Drives the window executor from inside the program: a call packs its arguments into a zeroed
 * 1024-byte packet, hands that to CDwm::ExecuteCmdQWS and answers with the return code. Creating a
 * window and reading a property answer instead with a field read from the packet after the run.
 * Texts travel beside the packet as a separate list, and setting a caption uses no packet at all.
 * Nothing is kept between calls but the reference to the CDwm, which must outlive the object.
 */
#include "remotegui/LocalCommands.h"

#include <span>

#include "platform/bytes.h"
#include "platform/codepage.h"
#include "remotegui/CDwm.h"
#include "remotegui/CreateCommands.h"
#include "remotegui/DwmPacket.h"

namespace remotegui {

namespace {

enum LocalCode : uint16_t {
    kCwCreate = 2, kCwClose = 3, kCwRefresh = 5, kCwFrame = 10, kCwEnable = 31, kCwLoadPicture = 53,
    kCwTextBox = 89, kCwWriteText = 91, kCwFocus = 92, kCwProperty = 106, kCwSpinButton = 130,
};

// The executor's local command area: cleared, the header's cmd and len set, rc, pid and
// version 0, and the parameters at the command's own offsets.
class LocalPacket {
public:
    // The array is zeroed before the header goes in, so a parameter that a command does not set
    // reads as 0. The commands here place their parameters from offset 16 on.
    LocalPacket(uint16_t code, uint32_t len, uint16_t mode = 0)
    {
        DwmHeader{code, mode, len, 0, 0, 0}.Write(m_bytes);
    }
    // Keeps the low 16 bits in little-endian order: -1 is stored as FF FF, and r16 turns it back
    // into -1. Returning the packet lets a command be built and run in one expression.
    LocalPacket &w16(size_t at, int32_t value)
    {
        platform::storeLe16(m_bytes.data() + at, uint16_t(value));
        return *this;
    }
    LocalPacket &w32(size_t at, int32_t value)
    {
        platform::storeLe32(m_bytes.data() + at, uint32_t(value));
        return *this;
    }
    int16_t r16(size_t at) const { return int16_t(platform::loadLe16(m_bytes.data() + at)); }
    int32_t r32(size_t at) const { return int32_t(platform::loadLe32(m_bytes.data() + at)); }
    int32_t Run(CDwm &dwm, std::vector<std::string> texts = {})
    {
        return dwm.ExecuteCmdQWS(m_bytes, std::move(texts));
    }

private:
    std::array<uint8_t, 1024> m_bytes{};
};

} // namespace

// The field at 16 goes in as -1 and is read back after the run; the result of Run is dropped, so a
// handler that writes nothing there leaves -1 as the answer.
int32_t LocalCommands::LocalCreate(int16_t col, int16_t row, int16_t width, int16_t height, int16_t type,
                                   int16_t father)
{
    LocalPacket p(kCwCreate, 34);
    p.w16(16, -1).w16(18, col).w16(20, row).w16(22, width).w16(24, height).w16(26, type).w16(30, father);
    p.Run(m_dwm);
    return p.r16(16);
}

int32_t LocalCommands::LocalRefresh(int32_t window) { return LocalPacket(kCwRefresh, 20).w16(16, window).Run(m_dwm); }

int32_t LocalCommands::LocalGetProperty(int32_t window, int32_t property)
{
    LocalPacket p(kCwProperty, 32);
    p.w32(16, window).w32(20, property).w32(28, 0).Run(m_dwm);
    return p.r32(24);
}

int32_t LocalCommands::LocalSetProperty(int32_t window, int32_t property, int32_t value)
{
    return LocalPacket(kCwProperty, 32).w32(16, window).w32(20, property).w32(24, value).w32(28, 1).Run(m_dwm);
}

int32_t LocalCommands::LocalSetFrame(int32_t window, int16_t a, int16_t b, int16_t c)
{
    return LocalPacket(kCwFrame, 24).w16(16, window).w16(18, a).w16(20, b).w16(22, c).Run(m_dwm);
}

int32_t LocalCommands::LocalClose(int32_t window) { return LocalPacket(kCwClose, 18).w16(16, window).Run(m_dwm); }

int32_t LocalCommands::LocalSetSpinButton(int32_t window, const std::array<int32_t, 5> &values)
{
    LocalPacket p(kCwSpinButton, 38);
    p.w16(16, window);
    // Five 32-bit values at 18, 22, 26, 30 and 34 end at 38, the length given in the header.
    for (size_t i = 0; i < values.size(); ++i)
        p.w32(18 + 4 * i, values[i]);
    return p.Run(m_dwm);
}

int32_t LocalCommands::LocalFocus(int32_t window) { return LocalPacket(kCwFocus, 18).w16(16, window).Run(m_dwm); }

int32_t LocalCommands::LocalEnable(int32_t window, uint16_t bits)
{
    return LocalPacket(kCwEnable, 20).w16(16, window).w16(18, bits).Run(m_dwm);
}

int32_t LocalCommands::LocalSetTextBox(int32_t window, uint16_t options, int32_t value)
{
    return LocalPacket(kCwTextBox, 24).w16(16, window).w16(18, options).w32(20, value).Run(m_dwm);
}

int32_t LocalCommands::LocalSetCaption(int32_t window, uint16_t property, const std::string &text)
{
    terminal::CWMObj *obj = m_dwm.LookupWindow(window, LookupMode::Find);
    if (!obj)
        return 0;
    // No packet is used, so the text is turned into OEM here before it reaches SetGetCaption.
    const std::string oem = platform::codepage::ansiToOem(text);
    return SetGetCaption(m_dwm, *obj, property, true, &oem);
}

int32_t LocalCommands::LocalWriteText(int32_t window, const std::string &text)
{
    return LocalPacket(kCwWriteText, 18, CMODE_WAIT_FOR_OTHER).w16(16, window).Run(m_dwm, {text});
}

int32_t LocalCommands::LocalLoadPicture(int32_t window, const std::string &file, int32_t value, int16_t kind)
{
    return LocalPacket(kCwLoadPicture, 28, CMODE_WAIT_FOR_OTHER).w16(16, window).w32(24, value).w16(26, kind)
        .Run(m_dwm, {file});
}

} // namespace remotegui
