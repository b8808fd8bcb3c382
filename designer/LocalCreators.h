// What running a form needs of the remote GUI: its local creators and the local forms of its
// commands, executed as if the host had sent them, and the host-file cache through which a
// picture named by a host script is found.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace designer {

struct CoordinateMode {
    int32_t x = 0, y = 0; // both 1: positions and sizes are pixels
    bool operator==(const CoordinateMode &) const = default;
};

class LocalCreators {
public:
    virtual ~LocalCreators() = default;

    virtual CoordinateMode GetCoordinateMode() const = 0;
    virtual void SetCoordinateMode(CoordinateMode mode) = 0;

    // Each creator returns the new window number, 0 or less on failure.
    virtual int LocalCreateForm(int parent, int x, int y, int w, int h, const std::string &caption) = 0;
    virtual int LocalCreateLabel(int parent, int x, int y, int w, int h, const std::string &caption) = 0;
    virtual int LocalCreateFrame(int parent, int x, int y, int w, int h, const std::string &caption) = 0;
    virtual int LocalCreateButton(int parent, int x, int y, int w, int h, const std::string &caption,
                                  const std::string &status) = 0;
    virtual int LocalCreateCheck(int parent, int x, int y, int w, int h, const std::string &caption,
                                 const std::string &status, bool checked) = 0;
    virtual int LocalCreateOption(int parent, int x, int y, int w, int h, const std::string &caption,
                                  const std::string &status, bool checked) = 0;
    virtual int LocalCreateTextBox(int parent, int x, int y, int w, int h, int labelX,
                                   const std::string &label, const std::string &status,
                                   const std::string &text, uint32_t flags, int32_t value) = 0;
    virtual int LocalCreateComboBox(int parent, int x, int y, int w, int h, int labelX,
                                    const std::string &label, const std::string &status) = 0;
    virtual int LocalCreateListBox(int parent, int x, int y, int w, int h, const std::string &label,
                                   const std::string &status) = 0;
    virtual int LocalCreateSpinButton(int parent, int x, int y, int w, int h, int labelX,
                                      const std::string &label, const std::string &status,
                                      const std::array<int32_t, 5> &settings) = 0;
    virtual int LocalCreatePicture(int parent, int x, int y, int w, int h, int frameKind,
                                   int option1, int option2, const std::string &file) = 0;
    virtual int LocalCreateImage(int parent, int x, int y, int w, int h) = 0;
    virtual int LocalCreateProgress(int parent, int x, int y, int w, int h, int labelX,
                                    const std::string &label, const std::string &status,
                                    int minimum, int maximum) = 0;
    virtual int LocalCreateDateTime(int parent, int x, int y, int w, int h, uint32_t flags,
                                    const std::string &status) = 0;

    virtual int LocalEnable(int window, uint32_t value) = 0;
    virtual int LocalFocus(int window) = 0;
    virtual int LocalRefresh(int window) = 0;
    // cwFrame: (0, 0, 0) takes the window's border away.
    virtual int LocalSetFrame(int window, int a, int b, int c) = 0;
    virtual int LocalLoadPicture(int window, const std::string &file, int option1, int option2) = 0;
    virtual int LocalSetCaption(int window, int property, const std::string &text) = 0;
    virtual int LocalSetProperty(int window, int property, int32_t value) = 0;
    virtual int SetWindowFont(int window, const std::string &face, int height) = 0;

    struct MenuEntry {
        int number, level, image, id;
        uint32_t flags;
        std::string text, status;
    };
    virtual int LocalSetMenu(int window, const MenuEntry &entry) = 0;
    virtual int LocalSetContext(int window, const MenuEntry &entry) = 0;
};

// The remote GUI's host-file cache as a form sees it: the local copy of a file that a host
// script names, or nothing when the cache does not hold it or cannot be used.
class HostFileCache {
public:
    virtual ~HostFileCache() = default;
    virtual std::optional<std::string> GetCachedFile(std::string_view hostName) = 0;
};

// Remote GUI properties that running a form sets.
enum HostProperty : int {
    HP_CAPTION = 11, HP_UPDATE = 15, HP_CAPTION_ALIGN = 19, HP_SPIN_VALUE = 24, HP_SPIN_MIN = 25,
    HP_SPIN_MAX = 26, HP_SPIN_STEP = 27, HP_EVENTS = 30, HP_BUTTON_DEFAULT = 36, HP_BITMAP = 65, HP_BITMAP_ALIGN = 66,
    HP_TOOLTIP = 67, HP_BANNER = 85, HP_BANNER_CL1 = 86, HP_BANNER_CL2 = 87,
    HP_BANNER_CAPTION = 89, HP_BANNER_TITLE = 90, HP_BANNER_ICON = 91, HP_PROGRESS_VALUE = 96,
};

} // namespace designer
