// The terminal view's texts: the colour dialog's.
#pragma once

namespace terminal::ui {

inline constexpr unsigned kColorDialogTitle = 49, kColorNameFirst = 3000;
// The texts of the window commands' errors: first + code.
inline constexpr unsigned kWindowErrorFirst = 15000;

// Adds the table to the program's texts (again does nothing).
void RegisterTerminalStrings();

} // namespace terminal::ui
