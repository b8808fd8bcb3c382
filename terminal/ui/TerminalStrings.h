// The terminal view's texts: the colour dialog's, the window errors' and the progress boxes'.
#pragma once

namespace terminal::ui {

inline constexpr unsigned kColorDialogTitle = 49, kColorNameFirst = 3000;
// The texts of the window commands' errors: first + code.
inline constexpr unsigned kWindowErrorFirst = 15000;
// The extended functions' progress boxes (message box template 158) and their button.
inline constexpr unsigned kProgressBoxTemplate = 158;
// The selection's context menu: copy, select all, mark text, clear.
inline constexpr unsigned kMenuCopy = 409, kMenuSelectAll = 410, kMenuClear = 411, kMenuMarkText = 412;
inline constexpr unsigned kLookingForVideoDrivers = 9024, kReadingSlavePrinter = 9025, kPrintersTitle = 33486,
                          kLookingForPrinters = 33487, kProgressBoxButton = 613;

// Adds the table to the program's texts (again does nothing).
void RegisterTerminalStrings();

} // namespace terminal::ui
