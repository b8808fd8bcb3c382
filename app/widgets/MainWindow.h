// The program's main window as a message target, for code that reaches it without holding the
// frame (status texts, wait state, other instances' requests). 0 while there is none.
#pragma once

#include "platform/message.h"

namespace app::ui {

platform::TargetId MainWindowId();
void SetMainWindowId(platform::TargetId id);

} // namespace app::ui
