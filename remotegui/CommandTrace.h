// The trace's reading of a command's parameters: by name for the commands whose layout the
// trace knows ("Interpreted As"), else the count and the bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace remotegui {

// describeWindow names a window number as the dump of the window objects does.
std::string DumpParameters(std::span<const uint8_t> packet, const std::function<std::string(int32_t)> &describeWindow);

} // namespace remotegui
