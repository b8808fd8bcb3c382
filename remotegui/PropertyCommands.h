// cwProperty: the host reads or sets a property of a window object by number. The properties
// of the kinds built so far are served; those of kinds still missing answer -1 as not available.
#pragma once

#include <cstdint>
#include <span>

namespace remotegui {

class CDwm;

int32_t DoProperty(CDwm &, std::span<uint8_t>);

} // namespace remotegui
