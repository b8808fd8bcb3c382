// Registry store over the platform registry; see RegStore.h.
#include "support/RegStore.h"

#include "support/AppName.h"
#include "support/AuxPaths.h"
#include "support/AuxStrings.h"
#include "support/DbgTrace.h"

#include <atomic>
#include <cstring>
#include <strings.h>

namespace {

// Builds key names in the shared tree and reads, writes and deletes values there through the
// platform registry. The Form functions only assemble strings, and the product, time, folder and
// defaults helpers pass such a key to the Get, Set, Create and Remove functions. These first run
// it through targetKey, which may swap the root, then call the platform registry and turn its
// exceptions into a trace and, where there is a result, false. ChangeZAV4QSC alone goes to the
// platform registry directly with fixed HKEY_CURRENT_USER paths. The mapping switch is the one
// state this code keeps itself.
constexpr std::string_view kSharedTree = ".DEFAULT\\Software\\QSC\\";
constexpr std::string_view kMappedPrefix = ".Default\\";
constexpr std::string_view kDefaultsKey = ".DEFAULT\\Software\\QSC\\.Default";
constexpr size_t kMaxProductText = 260;
constexpr size_t kMaxStoredTime = 256;
constexpr size_t kMaxDownloadFolder = 256;

// Read on each access, so flipping it redirects later calls only: a value written while it is on
// lies under HKEY_CURRENT_USER and is not looked for there once it is off.
std::atomic<bool> g_mapToCurrentUser{true};

platform::Registry &registry()
{
    return platform::Registry::shared();
}

// The mapped key without its one trailing backslash.
std::string targetKey(std::string_view key, HKEY &root)
{
    std::string k(key);
    RegChangeUserByCurrentUser(k, root);
    if (!k.empty() && k.back() == '\\')
        k.pop_back();
    return k;
}

void traceFailure(const char *what, std::string_view key, const std::exception &e)
{
    // A string_view need not end in a zero, so the length is passed with the pointer; the
    // precision of "%.*s" must be an int.
    DbgTracer("registry %s of '%.*s' failed: %s", what, int(key.size()), key.data(), e.what());
}

// Yields an empty string when the value is missing, unreadable or larger than maxBytes, so callers
// cannot tell these from stored empty text. The result stops at the first zero byte; data that
// fills the buffer exactly is still terminated by the string's own extra zero.
std::string readText(std::string_view key, std::string_view name, size_t maxBytes, HKEY root = HKEY_USERS)
{
    std::string buf(maxBytes, '\0');
    uint32_t length = uint32_t(buf.size());
    if (!GetRegistryEntry(key, name, buf.data(), length, root))
        return {};
    return std::string(buf.c_str());
}

void writeText(std::string_view key, std::string_view name, std::string_view text, HKEY root = HKEY_USERS)
{
    std::string copy(text);
    std::string n(name);
    // The length counts the closing zero, so even empty text is stored as one byte.
    SetRegistryEntry(key, n.c_str(), copy.c_str(), uint32_t(copy.size() + 1), REG_SZ, root);
}

} // namespace

void SetRegChangeUserByCurrentUser(bool on)
{
    g_mapToCurrentUser = on;
}

void RegChangeUserByCurrentUser(std::string &key, HKEY &root)
{
    // The root test makes a second call harmless: after the first, the root is HKEY_CURRENT_USER
    // and the key is left alone, even if it again starts with the prefix.
    if (!g_mapToCurrentUser || root != HKEY_USERS || key.size() < kMappedPrefix.size()
        || ::strncasecmp(key.c_str(), kMappedPrefix.data(), kMappedPrefix.size()) != 0)
        return;
    key.erase(0, kMappedPrefix.size());
    root = HKEY_CURRENT_USER;
}

std::string &FormSection(std::string &out, std::string_view section, std::string_view app)
{
    // out is overwritten before section is appended, so section must not be a view into out.
    out = std::string(kSharedTree) + support::appNameOr(app);
    if (!section.empty())
        out.append("\\").append(section);
    return out;
}

std::string &FormUpdatesKey(std::string &out, std::string_view app)
{
    FormSection(out, "Updates", app);
    out += "\\";
    return out;
}

std::string &FormProductKey(std::string &out, std::string_view platform, std::string_view product)
{
    std::string p(platform);
    EndingBSlash(p, true, '\\');
    out = std::string(kSharedTree).append("Products\\").append(p).append(product);
    return out;
}

bool GetRegistryEntry(std::string_view key, std::string_view name, void *buffer, uint32_t &length, HKEY root)
{
    if (key.empty() || !buffer)
        return false;
    const std::string k = targetKey(key, root);
    // Clearing comes before the lookup, so the buffer holds zeros, not old content, when the value
    // is missing or too large.
    std::memset(buffer, 0, length);
    try {
        auto value = registry().value(root, k, name);
        if (!value)
            return false;
        const size_t size = value->data.size();
        if (size > length) {
            // A length above the size passed in marks a buffer that is too small: 10 bytes of data
            // for a 4-byte buffer give false and length 10. A missing value leaves length as it
            // was.
            length = uint32_t(size);
            return false;
        }
        std::memcpy(buffer, value->data.data(), size);
        length = uint32_t(size);
        return true;
    } catch (const std::exception &e) {
        traceFailure("read", k, e);
        return false;
    }
}

bool SetRegistryEntry(std::string_view key, const char *name, const void *data, uint32_t length, uint32_t type,
                      HKEY root)
{
    if (key.empty())
        return true;
    if (!name) {
        // Gets the unmapped key and root, since RemoveRegistrySection does the mapping itself.
        RemoveRegistrySection(key, root);
        return true;
    }
    const std::string k = targetKey(key, root);
    if (type == REG_SZ && length == 0 && data)
        length = uint32_t(std::strlen(static_cast<const char *>(data)) + 1);
    platform::RegValue value;
    // With null data the value is written with its type but no bytes, whatever length says.
    value.type = platform::RegType(type);
    if (data)
        value.data.assign(static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + length);
    try {
        registry().setValue(root, k, name, value);
        return true;
    } catch (const std::exception &e) {
        traceFailure("write", k, e);
        return false;
    }
}

bool CreateRegistryKey(std::string_view key, HKEY root)
{
    if (key.empty())
        return false;
    const std::string k = targetKey(key, root);
    try {
        registry().createKey(root, k);
        return true;
    } catch (const std::exception &e) {
        traceFailure("key create", k, e);
        return false;
    }
}

void RemoveRegistryValue(std::string_view key, const char *name, HKEY root)
{
    // Unlike in SetRegistryEntry, a null name here does nothing and leaves the key in place.
    if (key.empty() || !name)
        return;
    const std::string k = targetKey(key, root);
    try {
        registry().deleteValue(root, k, name);
    } catch (const std::exception &e) {
        traceFailure("value delete", k, e);
    }
}

void RemoveRegistrySection(std::string_view key, HKEY root)
{
    if (key.empty())
        return;
    const std::string k = targetKey(key, root);
    try {
        registry().deleteKey(root, k);
    } catch (const std::exception &e) {
        traceFailure("key delete", k, e);
    }
}

bool GetZAVDfltEntry(std::string_view name, void *buffer, uint32_t &length)
{
    return GetRegistryEntry(kDefaultsKey, name, buffer, length, HKEY_USERS);
}

void SetZAVDfltEntry(std::string_view name, const void *data, uint32_t length, uint32_t type)
{
    // The temporary string gives the view a closing zero and is never null, so an empty name
    // cannot turn the write into a key deletion.
    SetRegistryEntry(kDefaultsKey, std::string(name).c_str(), data, length, type, HKEY_USERS);
}

namespace {

std::string productKey(std::string_view product, std::string_view app)
{
    std::string key;
    FormUpdatesKey(key, app);
    // With an empty product the key ends in a backslash, which targetKey removes, so the Updates
    // key itself is addressed.
    return key + std::string(product);
}

} // namespace

bool GetProductEntry(std::string_view product, std::string_view name, void *buffer, uint32_t &length,
                     std::string_view app)
{
    return GetRegistryEntry(productKey(product, app), name, buffer, length, HKEY_USERS);
}

void SetProductEntry(std::string_view product, std::string_view name, const void *data, uint32_t length,
                     uint32_t type, std::string_view app)
{
    SetRegistryEntry(productKey(product, app), std::string(name).c_str(), data, length, type, HKEY_USERS);
}

void RemoveProductEntry(std::string_view product, std::string_view name, std::string_view app)
{
    RemoveRegistryValue(productKey(product, app), std::string(name).c_str(), HKEY_USERS);
}

void SaveZAVProductEntry(std::string_view name, std::string_view text, std::string_view product,
                         std::string_view platform)
{
    std::string key;
    writeText(FormProductKey(key, platform, product), name, text);
}

std::string &LoadZAVProductEntry(std::string_view name, std::string &out, std::string_view product,
                                 std::string_view platform)
{
    std::string key;
    // The limit of 260 bytes includes the stored closing zero, leaving 259 characters for text
    // saved by SaveZAVProductEntry; longer text loads as empty.
    out = readText(FormProductKey(key, platform, product), name, kMaxProductText);
    return out;
}

void SaveZAVProductVersion(std::string_view product, uint32_t version, std::string_view platform)
{
    SaveZAVProductEntry("Version", std::to_string(version), product, platform);
}

uint32_t LoadZAVProductVersion(std::string_view product, std::string_view platform)
{
    std::string text;
    return ReadAutoBaseNumber(LoadZAVProductEntry("Version", text, product, platform));
}

// Parses from the back, shortening the text as it goes. "05-03-2024 14:07" gives 14 and 7 after
// the blank, then 2024 after the last dash; the rest, "05-03", gives month 3 and day 5. Without a
// time part the result is midnight. time is assigned only after the last check.
bool GetUpdatesTime(std::string_view name, time_t &time, std::string_view app)
{
    std::string key;
    std::string text = readText(FormSection(key, "Updates", app), name, kMaxStoredTime);
    unsigned hour = 0, minute = 0;
    const size_t blank = text.find(' ');
    if (blank != std::string::npos && text.find(':', blank) != std::string::npos)
        std::sscanf(text.c_str() + blank + 1, "%u:%u", &hour, &minute);
    // Year after the last '-', month after the one before, the day at the start.
    const size_t yearDash = text.rfind('-');
    if (yearDash == std::string::npos)
        return false;
    // atoi stops at the blank, so the time part behind the year does no harm.
    const unsigned year = unsigned(std::atoi(text.c_str() + yearDash + 1));
    text.resize(yearDash);
    const size_t monthDash = text.rfind('-');
    if (monthDash == std::string::npos)
        return false;
    const unsigned month = unsigned(std::atoi(text.c_str() + monthDash + 1));
    const unsigned day = unsigned(std::atoi(text.c_str()));
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59)
        return false;
    struct tm t {};
    t.tm_year = int(year) - 1900;
    t.tm_mon = int(month) - 1;
    t.tm_mday = int(day);
    t.tm_hour = int(hour);
    t.tm_min = int(minute);
    // A negative value lets mktime work out whether daylight saving time applies to that local
    // date.
    t.tm_isdst = -1;
    const time_t result = std::mktime(&t);
    // mktime moves a day past the month's end into the next month: such a date is no date.
    if (result == time_t(-1) || t.tm_mday != int(day) || t.tm_mon != int(month) - 1)
        return false;
    time = result;
    return true;
}

void SetUpdatesTime(std::string_view name, std::string_view app)
{
    const time_t now = std::time(nullptr);
    struct tm local {};
    // Zero-filled, so if the local time cannot be obtained an empty text is stored, which
    // GetUpdatesTime later refuses.
    char buf[32] = {};
    if (::localtime_r(&now, &local))
        std::strftime(buf, sizeof buf, "%d-%m-%Y %H:%M", &local);
    std::string key;
    writeText(FormSection(key, "Updates", app), name, buf);
}

std::string &GetDownloadFolder(std::string &out, std::string_view app)
{
    std::string key;
    out = readText(FormSection(key, "Updates", app), "Download Folder", kMaxDownloadFolder);
    return out;
}

void SetDownloadFolder(std::string_view path, std::string_view app, std::string *out)
{
    const size_t cut = path.rfind(kLocalPathSep);
    // The cut is purely textual: "/home/u/a.zip" gives "/home/u/", and "/home/u" gives "/home/",
    // so a folder must be passed with its closing separator to be kept whole.
    const std::string folder(cut == std::string_view::npos ? path : path.substr(0, cut + 1));
    std::string key;
    writeText(FormSection(key, "Updates", app), "Download Folder", folder);
    if (out)
        *out = folder;
}

// Values lying directly in the old key, and those deeper than one subkey, are not copied, and the
// old tree is left as it is. An old key without subkeys still gives true.
bool ChangeZAV4QSC(std::string_view app, std::string_view)
{
    const std::string oldKey = "Software\\ZAV\\" + std::string(app);
    const std::string newKey = "Software\\QSC\\" + std::string(app);
    try {
        platform::Registry &reg = registry();
        if (!reg.keyExists(HKEY_CURRENT_USER, oldKey))
            return false;
        for (const std::string &sub : reg.subkeys(HKEY_CURRENT_USER, oldKey))
            for (const platform::RegNamedValue &v : reg.values(HKEY_CURRENT_USER, oldKey + "\\" + sub))
                reg.setValue(HKEY_CURRENT_USER, newKey + "\\" + sub, v.name, v.value);
    } catch (const std::exception &e) {
        // A copy that could not be made whole is no success.
        traceFailure("brand copy", oldKey, e);
        // Values copied before the exception stay in the new tree; nothing is rolled back.
        return false;
    }
    return true;
}
