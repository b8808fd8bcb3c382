// Per-control extra data: what a control kind carries beyond a plain window (list items, spin
// settings, picture file, image-list names, a button's icon), the status text and the three
// ids, and their serialised form inside dialog templates.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "designer/ListItem.h"
#include "platform/bytes.h"

namespace designer {

// Control type codes of the designer's records.
enum ControlType : uint32_t {
    kTypeLabel = 0, kTypeTextBox = 1, kTypeFrame = 2, kTypePushButton = 3, kTypeCheckBox = 4,
    kTypeOption = 5, kTypeComboBox = 6, kTypeListBox = 7, kTypeHScroll = 8, kTypeVScroll = 9,
    kTypeFrameLabel = 10, kTypeSpin = 11, kTypeImage = 12, kTypePicture = 13, kTypeTree = 14,
    kTypeMenu = 15, kTypeImageList = 16, kTypeProgress = 17, kTypeDateTime = 18,
    kTypeComboBoxEx = 19, kTypeListView = 20, kTypeForm = 21,
};

enum class ExtraBlock { None, Button, List, Spin, Picture, ImageList };
ExtraBlock extraBlockOf(uint32_t type);

struct ExtraData {
    std::string status;
    int32_t value1 = 0; // id of the image list the control uses
    int32_t value2 = 0; // id of its context menu
    int32_t value3 = 0; // id of its menu bar (the form's)

    uint32_t buttonFlags = 0; // push buttons; not serialised
    int32_t iconIndex = -1;

    uint32_t listWord = 0; // list, combo, tree, menu and list-view controls
    std::vector<ListItem> items;

    int32_t spinValue = 0, spinMinimum = 0, spinMaximum = 0, spinStep = 1;

    uint32_t pictureWord = 0, pictureOptions = 0x300; // images and pictures
    std::string pictureFile;

    std::vector<std::string> imageNames; // image lists

    bool operator==(const ExtraData &) const = default;
};

// The date flags a new date-time record gets instead of a block: DTS_DATE, DTS_DROPCALENDAR
// and DTS_CHECKED.
inline constexpr uint32_t kNewDateTimeFlags = 0x5252;

// Zero-terminated ANSI texts of templates; a text without its zero inside the data fails.
void WriteZeroText(platform::LeWriter &out, const std::string &s);
bool ReadZeroText(platform::LeReader &in, std::string &s);

size_t ExtraSize(uint32_t type, const ExtraData &extra);
void WriteExtra(uint32_t type, const ExtraData &extra, platform::LeWriter &out);
// Reads the serialised form of a control of that type from exactly `data`; false with a
// message when a size, count or terminator does not fit the data.
bool ReadExtra(uint32_t type, std::span<const uint8_t> data, ExtraData &extra, std::string &error);

// The image list's names: a name at or beyond the end is appended, below it replaces; without
// a name, the one at the index is removed.
bool EditNameList(ExtraData &extra, const std::string *name, size_t index);
size_t NameListLength(const ExtraData &extra);

} // namespace designer
