// The look of the program's windows: a choice of widget style and colours, kept in the
// program's settings ("Settings": "AppLook", "OneNoteTabs", "DockTabColors") and put on the
// running application at start-up and from the look dialog.
#pragma once

namespace app {
class CSettingsStore;
}

namespace app::ui {

struct AppLook {
    enum : int { kClassic = 0, kFlat = 1, kBlue = 2, kStandard = 3, kDesktop = 4 };
    int look = kStandard;
    // The two tab choices belong to the blue look only.
    bool notebookTabs = true;
    bool dockTabColors = true;
};

AppLook ReadAppLook(const CSettingsStore &store);
void WriteAppLook(CSettingsStore &store, const AppLook &look);

// Sets the application's style and palette for the look; a value out of range is the classic
// look. The standard look is the one the program started with.
void ApplyAppLook(int look);

} // namespace app::ui
