// The renderer's texts; see WinPrtText.h.
#include "print/winprt/WinPrtText.h"

#include "platform/resources.h"

#include <mutex>

namespace print::winprt {

namespace {

using platform::resources::StringEntry;

// The placeholders are a contract with the callers of FormatText, which the compiler does not
// check because the format is not a literal there. kOtherError needs an int, an unsigned and a C
// string, in that order. "%%" prints one percent sign: kProgressTitleFormat with 45 gives
// "Printing 45%".
constexpr StringEntry kWinPrtStrings[] = {
    {ids::kSpError, "The printer reported an error."},
    {ids::kSpAppAbort, "The print job was stopped by the program."},
    {ids::kSpUserAbort, "The print job was cancelled."},
    {ids::kSpOutOfDisk, "There is not enough disk space to print."},
    {ids::kSpOutOfMemory, "There is not enough memory to print."},
    {ids::kOtherError, "Printing failed with error %d (0x%X):\n%s"},
    {ids::kCommandFailed, "A print command of the host failed:\n"},
    {ids::kStopJobQuestion, "\n\nDo you want to stop the print job?"},
    {ids::kCancelQuestion, "Do you want to cancel printing of %s on %s?"},
    {ids::kNotValidCommand, "not a valid print command"},
    {ids::kProgressTitleFormat, "Printing %u%%"},
    {ids::kFileLines, "Printing %u lines of"},
    {ids::kFileRecordCount, "Printing %u records of"},
    {ids::kFile, "Printing"},
    {ids::kFileRecords, "Printing the records of"},
    {ids::kDocument, "Document %s"},
    {ids::kFromLine, "from line %u"},
    {ids::kPageActions, "Printing the page's header and footer"},
    {ids::kProgressTitle, "Printing"},
};
// A number used twice in this table stops the build.
static_assert(platform::resources::idsAreUnique(kWinPrtStrings));

} // namespace

void RegisterWinPrtStrings()
{
    static std::once_flag once;
    // Later calls do nothing, and a call from another thread waits until the first has added the
    // table.
    std::call_once(once, [] {
        platform::resources::addStrings(platform::resources::Module::Program, "Windows printer", kWinPrtStrings);
    });
}

// The table above becomes known to this lookup through RegisterWinPrtStrings, so that has to run
// first.
std::string WinPrtText(unsigned id) { return std::string(platform::resources::text(id)); }

} // namespace print::winprt
