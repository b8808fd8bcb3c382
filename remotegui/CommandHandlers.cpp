#include "remotegui/CommandHandlers.h"

#include "remotegui/CDwm.h"
#include "remotegui/CommandTable.h"
#include "remotegui/DwmStrings.h"

namespace remotegui {

int32_t DoNothing(CDwm &, std::span<uint8_t>) { return 0; }

int32_t DoGetMsg(CDwm &dwm, std::span<uint8_t> packet) { return dwm.TakeEvent(packet); }

int32_t DoMedia(CDwm &dwm, std::span<uint8_t> packet)
{
    const uint16_t code = dwm.runningCommand();
    if (const auto rc = dwm.media().Run(code, packet))
        return *rc;
    dwm.SetErrorText(MediaNotAvailableText(GetCommandName(code)));
    return -1;
}

} // namespace remotegui
