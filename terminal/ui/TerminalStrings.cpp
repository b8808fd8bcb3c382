// The terminal view's texts; see TerminalStrings.h.
#include "terminal/ui/TerminalStrings.h"

#include "platform/resources.h"

namespace terminal::ui {

namespace {

using platform::resources::StringEntry;

// Holds the English texts of the terminal view, keyed by the numbers in TerminalStrings.h, and
// hands them to the program's string table under the name "terminal". Colour names and window
// errors are keyed by a base plus an index or code, so error 0x1111 has the id 15000 + 4369 =
// 19369.
constexpr StringEntry kStrings[] = {
    {kColorDialogTitle, "Terminal colours"},
    {kColorNameFirst + 0, "Black"},
    {kColorNameFirst + 1, "Blue"},
    {kColorNameFirst + 2, "Green"},
    {kColorNameFirst + 3, "Cyan"},
    {kColorNameFirst + 4, "Red"},
    {kColorNameFirst + 5, "Magenta"},
    {kColorNameFirst + 6, "Brown"},
    {kColorNameFirst + 7, "Grey"},
    {kWindowErrorFirst + 1, "The window does not exist."},
    {kWindowErrorFirst + 4, "The window's rectangle is not valid."},
    {kWindowErrorFirst + 10, "The window could not be created."},
    {kWindowErrorFirst + 11, "The window object could not be created."},
    {kWindowErrorFirst + 0x1111, "The parent window does not exist."},
    {kLookingForVideoDrivers, "Looking for the video capture drivers..."},
    {kReadingSlavePrinter, "Reading the slave printer's settings..."},
    {kPrintersTitle, "Printers"},
    {kLookingForPrinters, "Looking for the printers of this computer..."},
    {kProgressBoxButton, "Hide"},
    {kMenuCopy, "&Copy"},
    {kMenuSelectAll, "Select &All"},
    {kMenuClear, "C&lear"},
    {kMenuMarkText, "&Mark Text"},
};
// A new error code or colour index can land on another entry's id; this stops the build when two
// entries of this table collide.
static_assert(platform::resources::idsAreUnique(kStrings));

} // namespace

void RegisterTerminalStrings() { platform::resources::addStrings(platform::resources::Module::Program, "terminal", kStrings); }

} // namespace terminal::ui
