// The sounds of the message boxes' icons, by the freedesktop sound theme's names, played
// without waiting and without a fallback sound when the theme has none.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "remotegui/MsgBoxStyle.h"

namespace remotegui {

// The file of a sound in the "freedesktop" theme of the XDG data folders.
std::optional<std::filesystem::path> FindThemeSound(std::string_view name);

// Nothing plays when the sound is not installed or the machine has no audio output.
void PlayBoxSound(MsgBoxIcon icon);

} // namespace remotegui
