// One parsed item of a dialog in a resource script: the form or one of its controls, or the
// banner of a form.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace designer {

// Item kinds as the dialog reader makes them.
enum ItemKind : uint16_t {
    kKindForm = 1, kKindGroupBox = 2, kKindListBox = 3, kKindOption = 4, kKindCheckBox = 5,
    kKindPushButton = 6, kKindSpin = 7, kKindLabel = 8, kKindIcon = 9, kKindTextBox = 10,
    kKindComboBox = 11, kKindBanner = 12, kKindImage = 13, kKindProgress = 14,
    kKindDateTime = 15,
};

inline constexpr size_t kEventSlots = 15;

struct EventSlot {
    uint32_t code = 0; // 0: the slot is free
    std::string handler;
    bool operator==(const EventSlot &) const = default;
};

// Caption alignment of labels, kept in the flags.
inline constexpr uint32_t kAlignCentre = 0, kAlignLeft = 1, kAlignRight = 2;

class CQhDlg {
public:
    uint16_t kind = 0;
    std::string name;        // the banner's BANNER word
    int16_t x = 0, y = 0, width = 0, height = 0; // in the script's units
    int32_t value = 0;       // the number of an EDITTEXT line
    int32_t window = 0;      // the remote GUI object made from the item at run time
    CQhDlg *parent = nullptr;
    uint32_t flags = 0;
    std::string caption;     // the banner's title; a text box's initial text
    std::string status;      // the banner's caption
    std::string tooltip;
    std::string picture;     // IMAGE
    std::string bannerIcon = "ICN_DEFAULT";
    std::string bannerPicture;
    std::string menuName;    // HMENU
    std::string contextMenuName;
    uint32_t colour1 = 0xFCFCFC, colour2 = 0xFCFCFC;
    int32_t iconIndex = -1;
    std::array<EventSlot, kEventSlots> events;
    // The logical lines of the script it was read from, its control line and its events line;
    // -1 for an item made in the designer.
    int line = -1, eventsLine = -1;

    // Puts an event into the first free slot; false when all are in use.
    bool addEvent(uint32_t code, std::string handler);
    bool operator==(const CQhDlg &) const = default;
};

} // namespace designer
