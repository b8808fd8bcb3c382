// Every string table of the program and of the support library, added in one call at start-up,
// so that two tables giving one number stop the start instead of a dialog opened later.
#pragma once

namespace app::ui {

// Throws std::logic_error naming the number and both tables on a clash; safe to call again.
void RegisterProgramStrings();

} // namespace app::ui
