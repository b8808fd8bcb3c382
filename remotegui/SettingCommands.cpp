/*
 * Applies two host settings to existing windows. Both handlers look the window object up by the
 * number at offset 16, reach its real window through a cast to HostWindow, and answer -1 when the
 * setting could not be made.
 */
#include "remotegui/SettingCommands.h"

#include <cstdio>

#include "platform/bytes.h"
#include "remotegui/CDwm.h"
#include "remotegui/HostWindows.h"

namespace remotegui {

using namespace terminal;
using platform::loadLe16;
using platform::loadLe32;

namespace {

CWMObj *find(CDwm &dwm, std::span<const uint8_t> p)
{
    // The number is signed 16-bit: 0xFFFF is looked up as -1, not 65535.
    return dwm.LookupWindow(int16_t(loadLe16(p.data() + 16)), LookupMode::Find);
}

HostWindow *windowOf(CWMObj *obj) { return obj ? dynamic_cast<HostWindow *>(obj->GetWnd()) : nullptr; }

constexpr uint16_t kClearPointer = 0xFFFF;
constexpr uint16_t kTextBoxMultiLine = 0x0001;

} // namespace

// 16: window; 18: the style flags; 20: the text limit.
int32_t DoTextBox(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = find(dwm, p);
    HostWindow *window = windowOf(obj);
    // windowOf gives null for a null object too, so obj is valid once window is.
    if (!window || obj->typeCode() != wCLASS_TEXT_BOX)
        return -1;
    const uint16_t flags = loadLe16(p.data() + 18);
    // A box of several lines shows them in the executor's default font.
    if ((flags & kTextBoxMultiLine) && dwm.defaultFont())
        window->setEditFont(dwm.defaultFont());
    return window->setTextBoxStyle(flags, int32_t(loadLe32(p.data() + 20))).value_or(-1);
}

// 16: window; 18: the host's pointer number, 0xFFFF clearing it.
int32_t DoMousePointer(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = find(dwm, p);
    const uint16_t cursor = loadLe16(p.data() + 18);
    const int done = obj ? obj->SetMousePointer(cursor == kClearPointer ? -1 : int32_t(cursor)) : 0;
    if (done == 1)
        if (HostWindow *window = windowOf(obj)) {
            // The shape is read back from the object rather than derived from the host's number;
            // without a pointer the window's own setting is cleared.
            const std::optional<MousePointer> pointer = obj->mousePointer();
            window->setPointer(pointer ? std::optional<PointerShape>(pointer->shape) : std::nullopt);
        }
    char line[80];
    std::snprintf(line, sizeof line, "\ncwMousePointer(win=%u, cursor=%u-dwRc=%u", unsigned(loadLe16(p.data() + 16)),
                  unsigned(cursor), unsigned(done));
    dwm.host().Trace(line);
    return done == 1 ? 0 : -1;
}

} // namespace remotegui
