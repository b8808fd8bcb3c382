// The start-up logo: one borderless picture window of the first instance, kept out of the
// way of the library's message boxes and progress boxes.
#pragma once

#include "support/QscInetExport.h"

#include <string_view>

class CAuxImgWnd;
class QWidget;

// With a JPEG file, shows it centred on the screen (first instance only), for ms milliseconds
// (0: until removed); a click removes it 100 ms later. Without a file, removes the logo.
// Returns the logo object (it may have no window when the picture could not be shown), or
// null when no logo is shown.
QSC_INET_API CAuxImgWnd *App_Logo(std::string_view app, std::string_view jpegFile, unsigned ms, bool topmost);

// The z-order markers of Set_LOGO_ZOrder.
enum class LogoZOrder { TopMost, NoTopMost };

// Moves the logo window into or out of the topmost layer, or just behind a window; nothing
// when no logo window exists.
QSC_INET_API void Set_LOGO_ZOrder(LogoZOrder marker);
QSC_INET_API void Set_LOGO_ZOrder(QWidget *after);

