// Windows kept on the screen; see ScreenFit.h.
#include "support/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect FitIntoArea(const QRect &frame, const QRect &area)
{
    const QSize size = frame.size().boundedTo(area.size());
    const int x = std::clamp(frame.x(), area.left(), area.left() + area.width() - size.width());
    const int y = std::clamp(frame.y(), area.top(), area.top() + area.height() - size.height());
    return {QPoint(x, y), size};
}

void FitWindowToScreen(QWidget &window)
{
    const QRect frame = window.frameGeometry();
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect fitted = FitIntoArea(frame, screen->availableGeometry());
    if (fitted == frame)
        return;
    // The window's own size leaves out the frame the window manager draws around it.
    window.resize(fitted.size() - (frame.size() - window.size()));
    window.move(fitted.topLeft());
}
