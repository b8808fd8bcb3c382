// The main frame's placement on the desktop; see FramePlacement.h.
#include "app/ui/FramePlacement.h"

#include "app/ui/CMainFrame.h"

#include <QGuiApplication>
#include <QScreen>

namespace app::ui {

namespace {

PlacementRect toPlacement(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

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
    wp.normal = toPlacement(frame.normalGeometry().isValid() ? frame.normalGeometry() : frame.geometry());
    return wp;
}

bool ApplyPlacement(CMainFrame &frame, const WindowPlacement &stored)
{
    const WindowPlacement wp = FitToScreens(stored, ScreenAreas());
    frame.setGeometry(wp.normal.left, wp.normal.top, wp.normal.width(), wp.normal.height());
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
