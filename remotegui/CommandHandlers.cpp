#include "remotegui/CommandHandlers.h"

#include "remotegui/CDwm.h"

namespace remotegui {

int32_t DoNothing(CDwm &, std::span<uint8_t>) { return 0; }

int32_t DoGetMsg(CDwm &dwm, std::span<uint8_t> packet) { return dwm.TakeEvent(packet); }

} // namespace remotegui
