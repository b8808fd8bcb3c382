// Windows face names as the profiles and the host give them, mapped to the fonts installed
// here, and the Qt font of a font description.
#pragma once

#include <QFont>
#include <QString>

#include "terminal/LogFont.h"

namespace terminal::ui {

// The installed family standing in for a face name; unknown names are asked of fontconfig.
QString installedFamily(std::string_view face);
// The font at a pixel size (lfHeight negative; a positive one is a cell height, scaled to the
// family's ascent plus descent), with weight, italic, underline and strike-out.
QFont qtFont(const LogFont &lf);

} // namespace terminal::ui
