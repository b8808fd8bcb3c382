// The program's help requests: a control's help (F1), a right click's "What's This?", a
// dialog's Help button and the Help menu. No help file comes with the program, so the first
// request of a run says so and the others stay quiet.
#pragma once

#include <cstdint>

namespace app::ui {

enum class HelpCommand { ControlHelp, ContextMenu, Context, Index };

// Help for the context (0 for the index).
void WinHelp(HelpCommand command, uint32_t context);

} // namespace app::ui
