// The main window's stored placement and the start-up choice; see WindowPlacement.h.
#include "app/frame/WindowPlacement.h"

#include "shell/CSettingsStore.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace app::ui {

namespace {

constexpr std::string_view kSection = "Frame Info", kKey = "WindowPos";
// The value is read into an 80-character buffer.
constexpr size_t kValueSize = 81;
// Must equal the two unsigned and eight signed fields that ParseWindowPos lists, since its loop
// indexes both arrays by this count.
constexpr size_t kNumberCount = 10;

// One number as scanf's conversion reads it: blanks, a sign, digits. Unsigned fields take no
// minus sign here, so "-1" is refused rather than wrapped.
template <typename T>
std::optional<T> scanNumber(std::string_view &rest)
{
    // from_chars skips no blanks and takes no plus sign, so both are removed by hand first.
    size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
        ++i;
    rest.remove_prefix(i);
    if (!rest.empty() && rest.front() == '+')
        rest.remove_prefix(1);
    T value{};
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec != std::errc())
        return std::nullopt;
    // Moves the caller's view past the digits, so that the next character is the separator
    // ParseWindowPos checks.
    rest.remove_prefix(size_t(end - rest.data()));
    return value;
}

bool intersects(const PlacementRect &a, const PlacementRect &b)
{
    // The comparisons are strict, so rectangles that only share an edge do not meet: one ending at
    // 1920 and one starting there give false.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The placement used when nothing is stored: the size of the whole primary screen, placed at 0,0,
// with the show command of the start.
WindowPlacement builtPlacement(const RestoreInputs &in)
{
    WindowPlacement wp;
    wp.flags = 0;
    wp.showCmd = in.cmdShow;
    wp.maxX = -kFrameBorderX;
    wp.maxY = -kFrameBorderY;
    wp.normal = {0, 0, in.screen.width(), in.screen.height()};
    return wp;
}

} // namespace

std::string FormatWindowPos(const WindowPlacement &wp)
{
    // Two unsigned numbers of 10 characters, eight signed ones of 11 and nine commas make 117 at
    // most, so nothing is cut.
    char text[128];
    std::snprintf(text, sizeof text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", wp.flags, wp.showCmd, wp.minX, wp.minY,
                  wp.maxX, wp.maxY, wp.normal.left, wp.normal.top, wp.normal.right, wp.normal.bottom);
    return text;
}

std::optional<WindowPlacement> ParseWindowPos(std::string_view text)
{
    WindowPlacement wp;
    // These two lists give the order of the numbers in the text and must match FormatWindowPos.
    // The fifth number (i = 4), for example, goes to signedFields[2], maxX.
    uint32_t *const unsignedFields[] = {&wp.flags, &wp.showCmd};
    int *const signedFields[] = {&wp.minX, &wp.minY, &wp.maxX, &wp.maxY, &wp.normal.left, &wp.normal.top,
                                 &wp.normal.right, &wp.normal.bottom};
    std::string_view rest = text;
    for (size_t i = 0; i < kNumberCount; ++i) {
        if (i > 0) {
            // The comma must follow the digits directly: "0 ,1" is refused, while "0, 1" is read.
            if (rest.empty() || rest.front() != ',')
                return std::nullopt;
            rest.remove_prefix(1);
        }
        if (i < std::size(unsignedFields)) {
            auto v = scanNumber<uint32_t>(rest);
            if (!v)
                return std::nullopt;
            *unsignedFields[i] = *v;
        } else {
            auto v = scanNumber<int>(rest);
            if (!v)
                return std::nullopt;
            *signedFields[i - std::size(unsignedFields)] = *v;
        }
    }
    return wp;
}

bool SaveWindowPos(CSettingsStore &store, const WindowPlacement &wp, std::string_view file)
{
    return store.WriteProfileStringEx(kSection, kKey, FormatWindowPos(wp), file);
}

std::optional<WindowPlacement> LoadWindowPos(const CSettingsStore &store, std::string_view file)
{
    std::string text;
    if (store.GetProfileStringEx(kSection, kKey, "", text, kValueSize, file) == 0)
        return std::nullopt;
    auto wp = ParseWindowPos(text);
    if (wp) {
        // The stored maximised position is overwritten whatever it was; the other eight numbers
        // stay as read.
        wp->maxX = -kFrameBorderX;
        wp->maxY = -kFrameBorderY;
    }
    return wp;
}

WindowPlacement FitToScreens(WindowPlacement wp, std::span<const PlacementRect> screens)
{
    if (screens.empty())
        return wp;
    const PlacementRect &r = wp.normal;
    const bool hasSize = r.width() > 0 && r.height() > 0;
    // Any overlap, even of one pixel, leaves the placement as it is.
    if (hasSize && std::any_of(screens.begin(), screens.end(), [&](const auto &s) { return intersects(r, s); }))
        return wp;
    const PlacementRect &screen = screens.front();
    // Limiting the size first also keeps the clamps below valid, since their lower bound must not
    // exceed the upper one. On a screen from 0 to 1920, a window 800 wide at left 3000 moves to
    // 1120.
    const int width = hasSize ? std::min(r.width(), screen.width()) : screen.width();
    const int height = hasSize ? std::min(r.height(), screen.height()) : screen.height();
    const int left = std::clamp(r.left, screen.left, screen.right - width);
    const int top = std::clamp(r.top, screen.top, screen.bottom - height);
    wp.normal = {left, top, left + width, top + height};
    return wp;
}

namespace {

WindowPlacement cascaded(const WindowPlacement &from, int steps)
{
    // Both edges of each axis move by the same amount, so the size stays; negative steps move the
    // window back up and left.
    WindowPlacement wp = from;
    wp.normal.left += steps * kCascadeStepX;
    wp.normal.right += steps * kCascadeStepX;
    wp.normal.top += steps * kCascadeStepY;
    wp.normal.bottom += steps * kCascadeStepY;
    return wp;
}

// Instance 3 gives 2 steps, which is 48 pixels each way; instance 11 gives 10 % 10 = 0 and sits on
// the first window again. Instance 0 does not step either, and the test keeps 0 - 1 from wrapping.
int cascadeSteps(uint32_t instance) { return instance > 1 ? int((instance - 1) % kCascadeSteps) : 0; }

} // namespace

WindowPlacement CascadePlacement(const WindowPlacement &first, uint32_t instance)
{
    return cascaded(first, cascadeSteps(instance));
}

WindowPlacement CascadeBase(const WindowPlacement &shown, uint32_t instance)
{
    // Undoes CascadePlacement for the same instance number: a third window shown at left 148 gives
    // 100.
    return cascaded(shown, -cascadeSteps(instance));
}

WindowPlacement RestoreWindowPlacement(const CSettingsStore &store, const RestoreInputs &in,
                                       const PlacementApplier &apply)
{
    std::optional<WindowPlacement> fromProfile;
    if (!in.profileFile.empty())
        fromProfile = LoadWindowPos(store, in.profileFile);
    if (fromProfile && in.fullScreen)
        fromProfile->showCmd = show::kFullScreen;

    WindowPlacement placement;
    // An accepted profile placement does not end the sequence: the else branch still computes a
    // placement, which is applied after it.
    if (fromProfile && !apply(*fromProfile)) {
        // Refused: the same placement is tried once more below.
        placement = *fromProfile;
    } else {
        placement = builtPlacement(in);
        const std::string &storedIn = in.profileFile.empty() ? in.cfgIniPath : in.profileFile;
        // Read afresh from the file, so the full-screen mark set on fromProfile is not in it and
        // is set again before the last apply.
        const WindowPlacement stored = LoadWindowPos(store, storedIn).value_or(placement);
        switch (in.cmdShow) {
        case show::kNormal:
        case show::kShow:
            // The first instance keeps the stored show command, so a window saved maximised opens
            // maximised. Other instances take the command of the start instead.
            placement = in.instance != 1 ? CascadePlacement(stored, in.instance) : stored;
            if (in.instance != 1)
                placement.showCmd = in.cmdShow;
            break;
        case show::kMaximized:
            placement = CascadePlacement(stored, in.instance);
            placement.showCmd = show::kMaximized;
            break;
        // Other commands, such as minimised, keep the built placement and ignore the stored one.
        default:
            break;
        }
    }
    if (in.fullScreen)
        placement.showCmd = show::kFullScreen;
    apply(placement);
    return placement;
}

} // namespace app::ui
