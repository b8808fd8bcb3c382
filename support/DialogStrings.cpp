// The texts of the library's windows; see DialogStrings.h.
#include "support/DialogStrings.h"

#include <array>
#include <cstring>
#include <mutex>

namespace support::dialogs {
namespace {

using platform::resources::StringEntry;

constexpr std::array<StringEntry, 13> kStrings = {{
    {kLockTime, "Time:"},
    {kCopyReplace, "File '%s' already exists. OK to replace '%s' with '%s' ?"},
    {kCopyNoSource, "Error: source file '%s' does not exist."},
    {kCopyPromptNo, "'%s' already exists. Copy skipped because _COPY_PROMPT was requested and user answered NO"},
    {kCopySkipped, "'%s' already exists. Skips copy because _COPY_SKIP was requested."},
    {kCopyOpenError, "Error %u trying to open '%s"},
    {kCopyWriteError, "Error %u trying to Write '%s'"},
    {kStringNotFound, "String '%d' was not found in %p  (%s) instance."},
    {kDialogNotFound, "Dialog '%d' was not found in %p (%s) instance."},
    {kCountdown, "Countdown time:"},
    {kLevel, "Level %d"},
    {kUnknownModule, "Unknown"},
    {kPage, "Page %u"},
}};
static_assert(platform::resources::idsAreUnique(kStrings));

} // namespace

void registerDialogStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::resources::addStrings(platform::resources::Module::Support, "QSC_Inet windows", kStrings);
    });
}

std::string text(uint32_t id, platform::resources::Module module)
{
    registerDialogStrings();
    return std::string(platform::resources::text(id, module));
}

std::string fill(std::string_view format, std::initializer_list<std::string_view> args)
{
    std::string out;
    auto arg = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0123456789.l", format[j]))
            ++j;
        if (j == format.size())
            break;
        if (arg != args.end())
            out += *arg++;
        i = j;
    }
    return out;
}

} // namespace support::dialogs
