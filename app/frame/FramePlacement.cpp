// The main frame's placement on the desktop; see FramePlacement.h.
#include "app/frame/FramePlacement.h"

#include "app/frame/CMainFrame.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace app::ui {

namespace {

// Of a window whose corner lies off the work area, this much stays in it.
constexpr int kMinOnScreen = 100;

PlacementRect toPlacement(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect toRect(const PlacementRect &r) { return {r.left, r.top, r.width(), r.height()}; }

// The rectangle inside the work area of the screen it lies on: a cascaded one keeps its corner
// and gives up what runs past the area's edge; one whose corner lies outside moves in.
QRect insideWorkArea(QRect r)
{
    QScreen *screen = QGuiApplication::screenAt(r.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return r;
    const QRect area = screen->availableGeometry();
    r.setSize(r.size().boundedTo(area.size()));
    const int left = std::clamp(r.left(), area.left(), std::max(area.left(), area.right() + 1 - kMinOnScreen));
    const int top = std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() + 1 - kMinOnScreen));
    r.moveTo(left, top);
    return r.intersected(area);
}

} // namespace

std::vector<PlacementRect> ScreenAreas()
{
    std::vector<PlacementRect> out;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        out.push_back(toPlacement(primary->availableGeometry()));
    for (QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            out.push_back(toPlacement(screen->availableGeometry()));
    return out;
}

PlacementRect PrimaryScreen()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? toPlacement(primary->geometry()) : PlacementRect{0, 0, 1024, 768};
}

WindowPlacement CurrentPlacement(const CMainFrame &frame)
{
    WindowPlacement wp;
    wp.showCmd = frame.isMinimized() ? show::kMinimized : frame.isMaximized() ? show::kMaximized : show::kNormal;
    // The positions Windows reports for a window that was never minimised or maximised.
    wp.minX = wp.minY = wp.maxX = wp.maxY = -1;
    // The outer rectangle, decoration included, as the window manager places it.
    wp.normal = toPlacement(frame.OuterRect(frame.normalGeometry().isValid() ? frame.normalGeometry() : frame.geometry()));
    return wp;
}

bool ApplyPlacement(CMainFrame &frame, const WindowPlacement &stored)
{
    const WindowPlacement wp = FitToScreens(stored, ScreenAreas());
    frame.PlaceOuter(insideWorkArea(toRect(wp.normal)));
    switch (wp.showCmd) {
    case show::kMinimized:
        frame.showMinimized();
        break;
    case show::kMaximized:
        frame.showMaximized();
        break;
    default:
        // Full screen (128) starts from the normal placement: the frame enters it itself.
        frame.showNormal();
        break;
    }
    return true;
}

void SaveFramePlacement(CSettingsStore &store, const CMainFrame &frame, std::string_view file)
{
    SaveWindowPos(store, CurrentPlacement(frame), file);
}

} // namespace app::ui
