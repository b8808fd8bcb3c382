/*
 * Translates the host's numeric media codes into names and devices through constant tables, and
 * holds the text formatter. The lookups keep no state: a device code gives its MCI type, while a
 * file extension or a line code gives a device code. An absent result means the table has no
 * entry, which differs from an empty type name.
 */
#include "print/media/MediaCodes.h"

#include "print/media/MediaText.h"

#include "platform/resources.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace media {

namespace {

constexpr std::array<std::string_view, kDeviceCount> kDeviceTypes = {
    "waveaudio", "sequencer", "cdaudio", "waveaudio", "", "", "", "", ""};

constexpr std::pair<std::string_view, uint32_t> kExtensionDevices[] = {
    {"wav", 4}, {"mid", 2}, {"avi", 9}};

constexpr std::pair<uint32_t, uint32_t> kLineDevices[] = {
    {0x100, 1}, {0x200, 4}, {0x400, 2}, {0x800, 6}, {0x1000, 5}, {0x2000, 1},
    {0x4000, 1}, {0x8000, 1}, {0x10000, 3}, {0x20000, 1}, {0x40000, 1}};

} // namespace

std::string format(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // Measuring the length uses up args, so the pass that writes the text needs its own copy of
    // the list.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string s(size_t(n > 0 ? n : 0), '\0');
    std::vsnprintf(s.data(), s.size() + 1, fmt, again);
    va_end(again);
    return s;
}

std::string_view notifyFlagName(uint32_t flag)
{
    // The match is exact, so a combined value such as 3 gets the fallback name.
    switch (flag) {
    case kNotifySuccessful: return "MCI_NOTIFY_SUCCESSFUL";
    case kNotifySuperseded: return "MCI_NOTIFY_SUPERSEDED";
    case kNotifyAborted: return "MCI_NOTIFY_ABORTED";
    case kNotifyFailure: return "MCI_NOTIFY_FAILURE";
    default: return "MCI_NOTIFY_?";
    }
}

std::optional<std::string_view> deviceType(uint32_t code)
{
    if (code < 1 || code > kDeviceCount)
        return std::nullopt;
    return kDeviceTypes[code - 1];
}

std::optional<uint32_t> deviceCodeForFile(std::string_view file)
{
    // Only the text after the last dot counts, so "a.b.WAV" gives 4.
    const size_t dot = file.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string_view ext = file.substr(dot + 1);
    for (const auto &[name, code] : kExtensionDevices)
        if (sameIgnoringCase(ext, name))
            return code;
    return std::nullopt;
}

uint32_t deviceCodeForLine(uint32_t deviceWord)
{
    // Drops the low byte and the top four bits: 0x80010003 becomes 0x10000 and gives device 3. Two
    // line bits together match no entry and give 1.
    const uint32_t line = deviceWord & 0x0FFFFF00u;
    for (const auto &[code, device] : kLineDevices)
        if (line == code)
            return device;
    return 1;
}

void RegisterMediaStrings()
{
    static constexpr platform::resources::StringEntry kStrings[] = {
        {kNoDeviceText, "No media device plays this file"},
    };
    static_assert(platform::resources::idsAreUnique(kStrings));
    platform::resources::addStrings(platform::resources::Module::Program, "print_media", kStrings);
}

} // namespace media
