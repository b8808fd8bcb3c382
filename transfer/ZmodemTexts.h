// The numbered messages of the serial line's transfers.
#pragma once

#include <string>

namespace transfer {

namespace ztxt {
inline constexpr int kReceiveNotOffered = 1009, kSendNotOffered = 1011, kTimeout = 1018, kLineNoise = 1036,
                     kEotNoise = 1063;
}

// Empty when the number has no text.
std::string ZmodemText(int number);

} // namespace transfer
