/*
 * Keeps the user's modems in a settings section as a count followed by numbered entries, and looks
 * them up by name. LoadModemList passes each entry through CheckModem against those already
 * accepted, so unusable or duplicate ones drop out silently. Names compare without regard to case,
 * both in that check and in FindDeviceByName.
 */
#include "serial/modem/ModemList.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace serial::modem {
namespace {

constexpr std::string_view kSection = "Modems";

// Entries are numbered from 1: key(1, "Name") gives "Modem1 Name".
std::string key(size_t n, std::string_view what) { return "Modem" + std::to_string(n) + " " + std::string(what); }

unsigned readUnsigned(const std::string &text, unsigned fallback)
{
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be a number above 0. Empty text, "9600x", "0" and a value too large for
    // unsigned all give the fallback.
    return ec == std::errc() && end == text.data() + text.size() && v > 0 ? v : fallback;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::vector<ModemDevice> LoadModemList(SettingsLocation &settings)
{
    std::vector<ModemDevice> list;
    const size_t count = std::min<size_t>(readUnsigned(settings.read(kSection, "Count"), 0), kMaxModems);
    for (size_t n = 1; n <= count; ++n) {
        ModemDevice m;
        m.name = settings.read(kSection, key(n, "Name"));
        m.tty = settings.read(kSection, key(n, "Device"));
        m.init = settings.read(kSection, key(n, "Init"));
        m.speed = readUnsigned(settings.read(kSection, key(n, "Speed")), m.speed);
        // Of two entries with the same name the first wins. A skipped entry leaves no gap, so a
        // position in the list can differ from the stored number.
        if (CheckModem(m, list).empty())
            list.push_back(std::move(m));
    }
    return list;
}

void SaveModemList(SettingsLocation &settings, const std::vector<ModemDevice> &modems)
{
    // Entries left from a longer earlier list are not erased here; the count keeps LoadModemList
    // from reading them.
    settings.write(kSection, "Count", std::to_string(modems.size()));
    for (size_t i = 0; i < modems.size(); ++i) {
        settings.write(kSection, key(i + 1, "Name"), modems[i].name);
        settings.write(kSection, key(i + 1, "Device"), modems[i].tty);
        settings.write(kSection, key(i + 1, "Init"), modems[i].init);
        settings.write(kSection, key(i + 1, "Speed"), std::to_string(modems[i].speed));
    }
}

std::string CheckModem(const ModemDevice &modem, const std::vector<ModemDevice> &list, size_t self)
{
    if (modem.name.empty())
        return "the modem has no name";
    for (size_t i = 0; i < list.size(); ++i)
        if (i != self && equalNoCase(list[i].name, modem.name))
            return "there is a modem named " + list[i].name + " already";
    if (modem.tty.empty())
        return "the modem has no serial device";
    if (std::any_of(modem.init.begin(), modem.init.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return "the init string holds a control character";
    return {};
}

std::vector<std::string> ListDevices(const std::vector<ModemDevice> &modems)
{
    std::vector<std::string> names;
    for (const ModemDevice &m : modems)
        names.push_back(m.name);
    return names;
}

// There are two ways to miss: -1 for an empty name, and the list's size for an unknown one. With
// two modems an unknown name gives 2, so check both ends before indexing.
std::ptrdiff_t FindDeviceByName(const std::vector<ModemDevice> &modems, std::string_view name)
{
    if (name.empty())
        return -1;
    for (size_t i = 0; i < modems.size(); ++i)
        if (equalNoCase(modems[i].name, name))
            return std::ptrdiff_t(i);
    return std::ptrdiff_t(modems.size());
}

} // namespace serial::modem
