// The support library's string table; see SupportStrings.h.
#include "support/SupportStrings.h"

#include "platform/resources.h"

#include <array>
#include <mutex>

namespace support::strings {
namespace {

using platform::resources::StringEntry;

constexpr std::array<StringEntry, 2> kStrings = {{
    {kWindowsFileMissing,
     "Error. The specified Windows file '%s' containing the image to display or print was not found."},
    {kRelativePathConverted,
     "'%s' is a relative path that was converted to '%s'. Using relative paths for specifying Windows-local "
     "files is completely DISCOUREGED because it fully depends on the current working directory in Windows, "
     "that is variable."},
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
        if (fmt[i] == '%' && i + 1 < fmt.size() && fmt[i + 1] == 's' && arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += fmt[i];
        }
    }
    return out;
}

} // namespace support::strings
