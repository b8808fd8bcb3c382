// The shell's string table; see ShellStrings.h.
#include "shell/ShellStrings.h"

#include "platform/resources.h"

#include <array>

namespace app {

namespace {

using platform::resources::StringEntry;

// Supplies the shell's numbered message texts to the program's shared string resources. A text may
// name its arguments in any order, because filling goes by number: kCannotStart shows argument 2
// before argument 1, so callers must keep to the numbering.
constexpr std::array<StringEntry, 7> kShellStrings = {{
    {ids::kCannotStart, "Could not start %2: %1."},
    {ids::kAskReconnect, "%1 session(s) ended abnormally last time. Reconnect them now?"},
    {ids::kConfirmOverwrite, "The trace file %1 already exists (last changed %2, %3).\nStart it afresh?"},
    {ids::kQWindowsPreferredCaption, "Q-Windows server"},
    {ids::kQWindowsPreferredText, "Prefer the Q-Windows server %1 for new connections?"},
    {ids::kEncrFileTooShort,
     "The encryption key file '%1' is missing or too short (%2 bytes, at least %3 needed); it is not used."},
    {ids::kEncrFileUnreadable, "The encryption key file '%1' cannot be read (%2); it is not used."},
}};
// A number used twice in this table stops the build. Tables registered elsewhere are not compared
// here.
static_assert(platform::resources::idsAreUnique(kShellStrings));

} // namespace

void RegisterShellStrings()
{
    platform::resources::addStrings(platform::resources::Module::Program, "shell", kShellStrings);
}

} // namespace app
