// The choices of the special keys dialog: the accelerator key F2..F12 and the modifiers none,
// Ctrl and Shift, as virtual-key codes closed by an end marker.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace session::profile {

inline constexpr uint8_t kListEnd = 0xFF;

inline constexpr std::array<uint8_t, 12> kAcceleratorKeys = {0x71, 0x72, 0x73, 0x74, 0x75, 0x76,
                                                             0x77, 0x78, 0x79, 0x7A, 0x7B, kListEnd};
inline constexpr std::array<uint8_t, 4> kAcceleratorModifiers = {0x00, 0x11, 0x10, kListEnd};

// The position of a stored code in its list; -1 (no selection) when the list lacks it.
template <size_t N>
constexpr int listPosition(const std::array<uint8_t, N> &list, uint8_t code)
{
    for (size_t i = 0; i < N && list[i] != kListEnd; ++i)
        if (list[i] == code)
            return int(i);
    return -1;
}

// The code at a list position; nothing for a position off the list.
template <size_t N>
constexpr std::optional<uint8_t> codeAt(const std::array<uint8_t, N> &list, int position)
{
    if (position < 0 || size_t(position) >= N || list[size_t(position)] == kListEnd)
        return std::nullopt;
    return list[size_t(position)];
}

static_assert(listPosition(kAcceleratorKeys, 0x79) == 8 && listPosition(kAcceleratorKeys, 0x70) == -1);

} // namespace session::profile
