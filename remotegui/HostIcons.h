// The host's icon table: the icons a host names by number (picture buttons, banners), each a
// file "<NAME>.ICO" of the program's own icon set in the installed data folder's "Icons".
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace remotegui {

inline constexpr size_t kHostIconCount = 416;
extern const std::array<std::string_view, kHostIconCount> kHostIconNames;

// <data folder>/Icons.
std::filesystem::path HostIconFolder();
// The icon file of an entry; none for an index outside the table or a file that is missing.
std::optional<std::filesystem::path> HostIconFile(int32_t index, const std::filesystem::path &folder = HostIconFolder());

} // namespace remotegui
