// The host's item texts: '#' codes for level, command id, flags, pictures and separators in
// front of the text, and up to three texts split at carriage returns.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "remotegui/ItemList.h"

namespace remotegui {

// The text left after the codes is converted (host set to the PC's) before it is split.
using ItemTextConversion = std::function<void(std::string &)>;

// None for an empty text. The item is marked filled; the trailer record is kept when given.
std::optional<HostItem> ParseItemText(std::string_view text, const std::array<uint8_t, 18> *trailer,
                                      const ItemTextConversion &convert);

} // namespace remotegui
