// The command handlers of this build, by the code they serve (the command table names them).
#pragma once

#include <cstdint>
#include <span>

namespace remotegui {

class CDwm;

int32_t DoNothing(CDwm &, std::span<uint8_t>);
int32_t DoGetMsg(CDwm &, std::span<uint8_t>);

} // namespace remotegui
