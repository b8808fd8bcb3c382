// Settings by section and key over the registry or an INI file; see CSettingsStore.h.
#include "shell/CSettingsStore.h"

#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/privateprofile.h"
#include "platform/registry.h"
#include "support/AuxStrings.h"
#include "support/RegStore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace app {

namespace fs = std::filesystem;

namespace {

using platform::RegRoot;

// The path is relative to HKEY_USERS, the root WriteMachineFrameInfo passes with it, so it begins
// with the .DEFAULT user.
constexpr std::string_view kMachineFrameInfoKey = ".DEFAULT\\Software\\QSC\\OrvexWS\\Frame InFo";
// What the profile functions of the program read into a line of their own at most.
constexpr size_t kYesNoLength = 256;
// The limit counts a terminator, as the profile functions do, so a menu value is cut after 79
// characters.
constexpr size_t kValueLength = 80;

// The error_code form of is_regular_file makes a path that does not exist or cannot be examined
// answer false instead of throwing.
bool isFile(const std::string &path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// An empty path becomes "/", so a file name can be appended to any result.
std::string withSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

} // namespace

// Just a to z change, whatever the locale; the bytes of a UTF-8 character pass through and the
// length stays the same, which equalsNoCase relies on when it compares sizes first.
std::string upperAscii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : char(c); });
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && upperAscii(a) == upperAscii(b);
}

// The name serves twice: as the last part of the registry key and as the file name LocateSettings
// looks for.
CSettingsStore::CSettingsStore(std::string appName) : m_appName(std::move(appName)) {}

// "Frame Info" gives Software\QSC\OrvexWS\Frame Info under the default application name; an empty
// section gives the application's own key, without a trailing backslash.
std::string CSettingsStore::registryKey(std::string_view section) const
{
    std::string key = "Software\\QSC\\" + m_appName;
    if (!section.empty())
        key.append("\\").append(section);
    return key;
}

// The comparison is of exact text, so the same file spelled by another path counts as an INI file.
// Until LocateSettings has run both names are empty and just the empty argument means the
// registry.
bool CSettingsStore::isRegistry(std::string_view file) const
{
    return file.empty() || file == m_strCfgIniPath || file == m_strCfgIniWritePath;
}

// The size includes room for a terminator on both routes, so 256 lets 255 characters through, and
// a default longer than that is cut like a stored value.
size_t CSettingsStore::GetProfileStringEx(std::string_view section, std::string_view key, std::string_view def,
                                          std::string &out, size_t size, std::string_view file) const
{
    // Clearing first means that a caller who ignores the result of an early return finds an empty
    // string and not its old text.
    out.clear();
    if (size == 0 || section.empty() || key.empty())
        return 0;
    if (isRegistry(file)) {
        std::string text(def);
        try {
            // A value that has no text form leaves the default in place, just like an absent one.
            if (auto v = platform::Registry::shared().value(RegRoot::CurrentUser, registryKey(section), key))
                if (auto t = v->asText())
                    text = *t;
        } catch (const std::exception &) {
            // An unreadable store reads as missing, as the profile functions answer.
        }
        out = text.substr(0, size - 1);
        return out.size();
    }
    std::vector<char> buffer(size);
    const std::string s(section), k(key), d(def);
    const uint32_t n = platform::ini::getPrivateProfileString(s.c_str(), k.c_str(), d.c_str(), buffer.data(),
                                                              uint32_t(std::min<size_t>(size, UINT32_MAX)),
                                                              fs::path(std::string(file)));
    out.assign(buffer.data(), n);
    return n;
}

// In the registry a number value is tried first, then a text value, and an empty text counts as
// absent. A stored number above 2147483647 comes back negative: 0xFFFFFFFF reads as -1, which is
// how WriteProfileNumber's signed values return.
int CSettingsStore::GetProfileIntEx(std::string_view section, std::string_view key, int def,
                                    std::string_view file) const
{
    if (isRegistry(file)) {
        try {
            auto v = platform::Registry::shared().value(RegRoot::CurrentUser, registryKey(section), key);
            if (!v)
                return def;
            if (auto d = v->asDword())
                return int(*d);
            if (auto t = v->asText())
                return t->empty() ? def : int(ReadStoredNumber(*t));
        } catch (const std::exception &) {
        }
        return def;
    }
    const std::string s(section), k(key);
    return platform::ini::getPrivateProfileInt(s.c_str(), k.c_str(), def, fs::path(std::string(file)));
}

void CSettingsStore::InOneTransaction(const std::function<void()> &body) const
{
    // Set before body starts, so the handler can tell a transaction that did not begin, where body
    // still has to run, from one that failed later, where a second run would repeat its reads and
    // writes.
    bool ran = false;
    try {
        platform::Registry::shared().atomically(RegRoot::CurrentUser, [&] {
            ran = true;
            body();
        });
    } catch (const platform::RegistryError &) {
        // Once the body ran only the commit failed: what it read is in memory, and what it
        // wrote is written again when next asked for, as after a failed write of its own.
        if (!ran)
            body();
    }
}

// An absent value deletes the key, while an empty one is stored; ReadYesNo treats the two alike,
// because both read back with length 0.
bool CSettingsStore::WriteProfileStringEx(std::string_view section, std::string_view key,
                                          std::optional<std::string_view> value, std::string_view file)
{
    if (section.empty() || key.empty())
        return false;
    if (isRegistry(file)) {
        try {
            auto &reg = platform::Registry::shared();
            if (value)
                reg.setValue(RegRoot::CurrentUser, registryKey(section), key, platform::RegValue::text(*value));
            else
                reg.deleteValue(RegRoot::CurrentUser, registryKey(section), key);
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }
    // The copies give the C interface terminated strings. A null value pointer is its request to
    // delete the key, so v is passed just when a value was given.
    const std::string s(section), k(key), v(value.value_or(""));
    return platform::ini::writePrivateProfileString(s.c_str(), k.c_str(), value ? v.c_str() : nullptr,
                                                    fs::path(std::string(file)));
}

bool CSettingsStore::WriteProfileIntEx(std::string_view section, std::string_view key, uint32_t value)
{
    try {
        platform::Registry::shared().setValue(RegRoot::CurrentUser, registryKey(section), key,
                                              platform::RegValue::dword(value));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Has to run before a settings name is used, since isRegistry recognises the registry by the two
// names set here.
void CSettingsStore::LocateSettings()
{
    std::error_code ec;
    const std::string current = fs::current_path(ec).string();
    m_strWorkPath = withSlash(current);
    m_strQpfPath = m_strScrPath = current;

    // The Windows folder of the first program has its fixed answer in the machine folder.
    std::string machine, program;
    // A folder that cannot be determined leaves its string empty, and the search goes on with the
    // other candidates.
    try {
        machine = platform::paths::machineDir().string();
    } catch (const std::exception &) {
    }
    try {
        program = platform::paths::programDir().string();
    } catch (const std::exception &) {
    }
    // The order is the precedence: work folder, machine folder, program folder, and the first that
    // holds the file wins.
    const std::string candidates[] = {m_strWorkPath + m_appName, withSlash(machine) + m_appName,
                                      withSlash(program) + m_appName};
    // The program folder's name stands when no candidate exists, so the read name is not left
    // empty.
    m_strCfgIniPath = candidates[2];
    for (const auto &c : candidates)
        if (isFile(c)) {
            m_strCfgIniPath = c;
            break;
        }
    // The write name stays in the work folder even if the file was found elsewhere, so the two
    // names can differ; isRegistry accepts both.
    m_strCfgIniWritePath = m_strWorkPath + m_appName;
}

// The default counts just for an absent or empty value. A stored "YES" is true, and any other
// stored text, "1" for instance, is false even when def is true.
bool CSettingsStore::ReadYesNo(std::string_view section, std::string_view key, bool def, bool *found,
                               bool writeIfMissing)
{
    if (found)
        *found = false;
    if (section.empty())
        return false;
    std::string value;
    if (GetProfileStringEx(section, key, "", value, kYesNoLength, m_strCfgIniPath) == 0) {
        // found stays false here although the default is now stored, so the caller still learns
        // that nothing was set before.
        if (writeIfMissing)
            WriteProfileStringEx(section, key, def ? "Yes" : "No", m_strCfgIniPath);
        return def;
    }
    if (found)
        *found = true;
    return equalsNoCase(value, "Yes");
}

void CSettingsStore::WriteFrameInfoYesNo(std::string_view key, bool flag)
{
    WriteProfileStringEx("Frame Info", key, flag ? "Yes" : "No", m_strCfgIniWritePath);
}

namespace {
constexpr std::string_view kMenuSection = "Menu";

// "Open\tCtrl+O" becomes "Open"; without a tab, find returns npos and the whole name is kept.
std::string_view menuItemName(std::string_view name)
{
    return name.substr(0, name.find('\t'));
}

bool isOffValue(std::string_view value)
{
    return equalsNoCase(value, "OFF");
}
} // namespace

void CSettingsStore::SetMenuItemState(std::string_view name, bool on)
{
    WriteProfileStringEx(kMenuSection, menuItemName(name), on ? "ON" : "OFF", m_strCfgIniWritePath);
}

// Absent, empty and unknown values all mean on; just "OFF", in any case, switches an item off.
bool CSettingsStore::IsMenuItemOn(std::string_view name) const
{
    std::string value;
    GetProfileStringEx(kMenuSection, menuItemName(name), "", value, kValueLength, m_strCfgIniWritePath);
    return !isOffValue(value);
}

// The write name stands for the registry (isRegistry), so the section is the registry's alone,
// whatever file of that name lies in the work folder.
CSettingsStore::MenuSwitches CSettingsStore::ReadMenuSwitches() const
{
    // Just the names that are off are collected, because an item without an entry is on.
    MenuSwitches switches;
    try {
        for (const platform::RegNamedValue &stored :
             platform::Registry::shared().values(RegRoot::CurrentUser, registryKey(kMenuSection)))
            if (const std::optional<std::string> text = stored.value.asText(); text && isOffValue(*text))
                switches.m_offNames.insert(upperAscii(stored.name));
    } catch (const std::exception &) {
        // An unreadable store reads as missing, every item on, as each key's read answers.
    }
    return switches;
}

// The name is cut and upper-cased exactly as the stored names were, or the lookup would miss them.
bool CSettingsStore::MenuSwitches::IsOn(std::string_view name) const
{
    const std::string_view key = menuItemName(name);
    // A name empty before its accelerator has no key to read.
    return key.empty() || !m_offNames.contains(upperAscii(key));
}

// The settings name is the fallback. A session profile, when there is one, decides alone; the
// command line's file is considered just without one.
void CSettingsStore::GetProfileFile(std::string &out) const
{
    out = m_strCfgIniPath;
    if (m_sessionProfile) {
        if (auto profile = m_sessionProfile()) {
            if (!profile->openFailed && !profile->fileName.empty()
                && upperAscii(profile->fileName).find(".QPF") != std::string::npos)
                out = profile->fileName;
            // Returns even when the profile named no usable file, so out then keeps the settings
            // name and the command line argument is not used.
            return;
        }
    }
    if (upperAscii(m_strProfileFileArg).find(".QPF") != std::string::npos)
        out = m_strProfileFileArg;
}

// Section names are compared without regard to case. An unreadable INI file answers false.
bool CSettingsStore::HasSection(std::string_view section, std::string_view file) const
{
    if (isRegistry(file))
        return true;
    try {
        for (const std::string &name : platform::IniFile::load(fs::path(std::string(file))).sectionNames())
            if (equalsNoCase(name, section))
                return true;
    } catch (const platform::IniError &) {
        // An unreadable file holds nothing that could be read.
    }
    return false;
}

void CSettingsStore::WriteMachineFrameInfo(std::string_view valueName, std::string_view text)
{
    const std::string name(valueName), value(text);
    SetRegistryEntry(kMachineFrameInfoKey, name.c_str(), value.c_str(), 0, REG_SZ, HKEY_USERS);
}

bool CSettingsStore::WriteProfileOnOff(std::string_view section, std::string_view key, bool flag,
                                       std::string_view file)
{
    return WriteProfileStringEx(section, key, flag ? "ON" : "OFF", file);
}

// The 64-bit parameter carries both signed and unsigned 32-bit values. For -1 the forms give "-1",
// "4294967295" and "0xffffffff", and the registry gets the number 0xFFFFFFFF whichever form was
// asked for.
bool CSettingsStore::WriteProfileNumber(std::string_view section, std::string_view key,
                                        std::optional<NumberForm> form, int64_t number, std::string_view file)
{
    if (!form)
        return WriteProfileStringEx(section, key, std::nullopt, file);
    if (isRegistry(file))
        return WriteProfileIntEx(section, key, uint32_t(number));
    // The longest result, "-2147483648", needs 12 bytes with its terminator.
    char text[32];
    switch (*form) {
    case NumberForm::Signed:
        std::snprintf(text, sizeof text, "%d", int32_t(number));
        break;
    case NumberForm::Unsigned:
        std::snprintf(text, sizeof text, "%u", uint32_t(number));
        break;
    case NumberForm::Hex:
        std::snprintf(text, sizeof text, "0x%x", uint32_t(number));
        break;
    }
    return WriteProfileStringEx(section, key, text, file);
}

} // namespace app
