// Fitting a text into a width for labels and panes: the middle of a path gives way to "..."
// at its separators first, then leading characters go.
#pragma once

#include <string>
#include <string_view>

class QFontMetrics;

namespace app::ui {

// The UTF-8 text, shortened until it is at most width pixels wide in the metrics' font. With a
// separator that occurs in the text, the text up to its first separator stays, then "...",
// then the rest from a later separator, taking later ones until it fits; when that is not
// enough, leading characters are dropped one at a time.
std::string CompactTextToWidth(const QFontMetrics &metrics, int width, std::string_view text, char separator = 0);

} // namespace app::ui
