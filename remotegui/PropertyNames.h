// The host's property codes (HP_ names) of cwProperty and cwSetCaption, and their names for
// reports. Codes 97 to 112 belong to the date-and-time field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace remotegui {

enum HostProperty : uint32_t {
    HP_STATUS = 0, HP_TOP = 1, HP_LEFT = 2, HP_WIDTH = 3, HP_HEIGHT = 4, HP_FORM = 5, HP_SET_CHECK = 6,
    HP_CLASS = 7, HP_TAG_USER = 8, HP_INDEX = 9, HP_NUM_ITEMS = 10, HP_CAPTION = 11, HP_MINIMIZED = 12,
    HP_MAXIMIZED = 13, HP_CLIP = 14, HP_UPDATE = 15, HP_MAX_NUMBER = 16, HP_CAPTION_LEN = 17, HP_TAG = 18,
    HP_CAPTION_ALIGN = 19, HP_CAPTION_VALIGN = 20, HP_STATUS_LINE = 21, HP_TOP_ICON = 22, HP_LEFT_ICON = 23,
    HP_SPIN_VALUE = 24, HP_SPIN_MIN = 25, HP_SPIN_MAX = 26, HP_SPIN_STEP = 27, HP_SPIN_HEXA = 28,
    HP_FATHER = 29, HP_EVENTS = 30, HP_CONTEXT = 31, HP_CURSOR_SHAPE = 32, HP_BUSY = 33, HP_SET_KB_CURSOR = 34,
    HP_CURSOR_STATUS = 35, HP_BUTTON_DEFAULT = 36, HP_MODAL = 37, HP_FRAME = 38, HP_DIB_SEL = 39,
    HP_DIB_PAL = 40, HP_DIB_BPP = 41, HP_DIB_WIDTH = 48, HP_DIB_HEIGHT = 49, HP_CURSOR_COL = 50,
    HP_CURSOR_ROW = 51, HP_DROP_TOP = 52, HP_DROP_LEFT = 53, HP_DROP_STAT = 54, HP_TB_ENABLE = 55,
    HP_TB_DISABLE = 56, HP_TB_PRESSED = 57, HP_TB_CHECKED = 64, HP_BITMAP = 65, HP_BITMAP_ALIGN = 66,
    HP_TOOLTIP = 67, HP_LIST_SORT_COL = 68, HP_LIST_SORTBY = 69, HP_LIST_EDIT = 70, HP_EDIT_CALCULATOR = 71,
    HP_EDIT_FILE = 72, HP_EDIT_FOLDER = 73, HP_EDIT_CUSTOM = 80, HP_EDIT_MASK = 81, HP_EDIT_LIT = 82,
    HP_EDIT_CHAR = 83, HP_STYLE = 84, HP_BANNER = 85, HP_BANNER_CL1 = 86, HP_BANNER_CL2 = 87,
    HP_BANNER_EDGECL = 88, HP_BANNER_CAPTION = 89, HP_BANNER_TITLE = 90, HP_BANNER_ICON = 91, HP_TOOLBAR = 92,
    HP_EDIT_FONT = 93, HP_PROGRESS_MIN = 94, HP_PROGRESS_MAX = 95, HP_PROGRESS_VALUE = 96,
};

struct PropertyName {
    uint32_t code;
    std::string_view name;
};

// Every HP_ code with its name, by code.
extern const PropertyName kPropertyNames[79];

// The name of a code; for a code without one, "Unknown property - <code> (0x<code>)".
std::string GetPropertyName(uint32_t code);

} // namespace remotegui
