// The main frame's placement on the desktop: what it is now, in the stored form, and applying a
// stored one (corrected onto a screen when it lies on none).
#pragma once

#include "app/frame/WindowPlacement.h"

#include <string_view>
#include <vector>

namespace app {
class CSettingsStore;
}

namespace app::ui {

class CMainFrame;

// The work area of every screen, the primary one first.
std::vector<PlacementRect> ScreenAreas();
PlacementRect PrimaryScreen();

// The frame's normal rectangle, its decoration included, and how it is shown.
WindowPlacement CurrentPlacement(const CMainFrame &frame);
// Shows the frame at the placement, kept inside the work area; a hidden show command shows it normally, since the frame
// is the program's only window and would stay out of reach. Full screen shows it normally too:
// the frame goes full screen by its own command, back to this placement.
bool ApplyPlacement(CMainFrame &frame, const WindowPlacement &wp);

void SaveFramePlacement(CSettingsStore &store, const CMainFrame &frame, std::string_view file);

} // namespace app::ui
