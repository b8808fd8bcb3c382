// The support library's string table; see SupportStrings.h.
#include "support/SupportStrings.h"

#include "platform/resources.h"

#include <array>
#include <mutex>

namespace support::strings {
namespace {

using platform::resources::StringEntry;

constexpr std::array<StringEntry, 3> kStrings = {{
    {kWindowsFileMissing,
     "Error. The specified Windows file '%s' containing the image to display or print was not found."},
    {kRelativePathConverted,
     "'%s' is a relative path that was converted to '%s'. Using relative paths for specifying Windows-local "
     "files is completely DISCOUREGED because it fully depends on the current working directory in Windows, "
     "that is variable."},
    {kViewReleaseNotes, "Welcome to '%s' version %u.%02u.\n\nDo you want to view the release notes for this version ?"},
}};
static_assert(platform::resources::idsAreUnique(kStrings));

} // namespace

std::string text(uint32_t id, std::initializer_list<std::string_view> args)
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::resources::addStrings(platform::resources::Module::Support, "QSC_Inet", kStrings);
    });
    const std::string_view fmt = platform::resources::text(id, platform::resources::Module::Support);
    std::string out;
    auto arg = args.begin();
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%' || arg == args.end()) {
            out += fmt[i];
            continue;
        }
        // Flags and width, then the conversion letter.
        const size_t letter = fmt.find_first_not_of("0123456789-+ #.l", i + 1);
        if (letter == std::string_view::npos || fmt[letter] == '%') {
            out += fmt[i];
            continue;
        }
        out += *arg++;
        i = letter;
    }
    return out;
}

} // namespace support::strings
