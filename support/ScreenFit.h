// Windows kept on the screen: a window larger than the screen's available area, or partly off
// it, is shrunk and moved until it lies inside, frame and all.
#pragma once

#include "support/QscInetExport.h"

#include <QRect>

class QWidget;

// The rectangle no larger than the area and moved the least distance that puts it inside.
QSC_INET_API QRect FitIntoArea(const QRect &frame, const QRect &area);
// The window on the available area of its screen (the primary screen when it is on none).
QSC_INET_API void FitWindowToScreen(QWidget &window);
