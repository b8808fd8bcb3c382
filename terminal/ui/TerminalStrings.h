// The terminal view's texts: the colour dialog and the screen copies.
#pragma once

namespace terminal::ui {

inline constexpr unsigned kColorDialogTitle = 49, kColorNameFirst = 3000, kScreenFileErrorText = 6001;

// Adds the table to the program's texts (again does nothing).
void RegisterTerminalStrings();

} // namespace terminal::ui
