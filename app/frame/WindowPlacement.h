// The main window's placement as the settings keep it ("WindowPos" of "Frame Info": flags, show
// command, minimised and maximised positions, normal rectangle) and the rules that pick the
// placement at start: the profile's, the program's, or a cascade step for further instances.
// No windows here; FramePlacement applies the result to the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {
class CSettingsStore;
}

namespace app::ui {

// The Windows show commands a placement carries; kFullScreen is the program's own mark.
namespace show {
inline constexpr uint32_t kHide = 0, kNormal = 1, kMinimized = 2, kMaximized = 3, kShow = 5, kFullScreen = 128;
}

struct PlacementRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const PlacementRect &) const = default;
};

struct WindowPlacement {
    uint32_t flags = 0;
    uint32_t showCmd = show::kNormal;
    int minX = 0, minY = 0;
    int maxX = 0, maxY = 0;
    PlacementRect normal;
    bool operator==(const WindowPlacement &) const = default;
};

// A window's sizing border (SM_CXFRAME, SM_CYFRAME): the window manager draws the borders here,
// so this is a fixed answer, and so is the cascade step (caption button width, caption height).
inline constexpr int kFrameBorderX = 4, kFrameBorderY = 4;
inline constexpr int kCascadeStepX = 24, kCascadeStepY = 24;
// The cascade starts again at the first window after this many steps, so it stays on screen.
inline constexpr unsigned kCascadeSteps = 10;

// "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d".
std::string FormatWindowPos(const WindowPlacement &wp);
// All ten numbers are needed (anything after them is ignored); a number out of its range makes
// the value unreadable, as does anything shorter.
std::optional<WindowPlacement> ParseWindowPos(std::string_view text);

// "WindowPos" of "Frame Info" in a settings file (the registry for the program's own names).
bool SaveWindowPos(CSettingsStore &store, const WindowPlacement &wp, std::string_view file);
// The stored placement with the maximised position at the sizing border, as a maximised
// window sits; none when the value is missing or has fewer than ten numbers.
std::optional<WindowPlacement> LoadWindowPos(const CSettingsStore &store, std::string_view file);

// A placement whose normal rectangle lies on no screen (or has no size) is moved onto the
// first screen, no larger than it. Screens are work areas; none leaves the placement alone.
WindowPlacement FitToScreens(WindowPlacement wp, std::span<const PlacementRect> screens);

// The placement of a further instance: the first window's moved one cascade step per instance.
WindowPlacement CascadePlacement(const WindowPlacement &first, uint32_t instance);
// The first window's placement that the instance's shown one cascades from (the steps back).
WindowPlacement CascadeBase(const WindowPlacement &shown, uint32_t instance);

// What the start-up restore needs to know.
struct RestoreInputs {
    std::string profileFile;  // the session profile's file; empty when it has none
    std::string cfgIniPath;   // the program's own settings
    bool fullScreen = false;
    // The show command the program was started with; a Linux desktop gives none, so normal.
    uint32_t cmdShow = show::kNormal;
    uint32_t instance = 1;  // m_nwin
    PlacementRect screen;   // the primary screen
};
// Applies a placement to the frame; false when it was refused.
using PlacementApplier = std::function<bool(const WindowPlacement &)>;

// The start-up sequence: the profile's placement is tried first; the computed one (by the
// show command: the stored placement, a cascade step for further instances) is applied last.
// Returns the placement applied last.
WindowPlacement RestoreWindowPlacement(const CSettingsStore &store, const RestoreInputs &in,
                                       const PlacementApplier &apply);

} // namespace app::ui
