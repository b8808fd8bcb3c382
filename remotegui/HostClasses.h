// What the host class codes say about their objects: which take the focus by Tab, which are
// buttons of an option ring.
#pragma once

#include <algorithm>
#include <cstdint>

#include "terminal/CWMObj.h"

namespace remotegui {

constexpr bool IsFocusableClass(int32_t type)
{
    using namespace terminal;
    constexpr int32_t kNever[] = {wCLASS_GENERIC, wCLASS_FORM,  wCLASS_FRAME,   wCLASS_HSCROLL, wCLASS_VSCROLL,
                                  wCLASS_LABEL,   wCLASS_IMAGE, wCLASS_HELP,    wCLASS_PICTURE, wCLASS_IMAGE_LIST,
                                  wCLASS_DIP,     wCLASS_MENU,  wCLASS_CONTEXT_MENU};
    return std::find(std::begin(kNever), std::end(kNever), type) == std::end(kNever);
}

constexpr bool IsButtonClass(int32_t type)
{
    return type == terminal::wCLASS_BUTTON || type == terminal::wCLASS_CHECK || type == terminal::wCLASS_OPTION;
}

} // namespace remotegui
