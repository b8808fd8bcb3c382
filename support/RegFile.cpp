// REGEDIT4 export and import; see RegFile.h.
#include "support/RegFile.h"
#include "support/Ascii.h"

#include "support/StrPrintf.h"

#include "platform/atomicfile.h"
#include "platform/bytes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <strings.h>

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kEol = "\r\n"; // files travel to other machines in the registry editor's form
constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER";
constexpr std::string_view kUsers = "HKEY_USERS";
constexpr std::string_view kOwnTreeUser = "Software\\QSC";
constexpr std::string_view kOwnTreeUsers = ".DEFAULT\\Software\\QSC";
// Settings files are small; a larger file is no settings file.
constexpr uintmax_t kMaxFileSize = 16u << 20;

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && ::strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

std::string_view lastComponent(std::string_view name)
{
    size_t cut = name.rfind('\\');
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

bool selected(std::string_view name, const RegPatterns *exclude, const RegPatterns *include)
{
    return (!include || MatchKeyName(name, *include)) && (!exclude || !MatchKeyName(name, *exclude));
}

// ---- export -------------------------------------------------------------------------------

std::string quotedText(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string hexList(const std::vector<uint8_t> &data)
{
    std::string out;
    for (size_t i = 0; i < data.size(); ++i)
        out += StrPrintf(i ? ",%02x" : "%02x", unsigned(data[i]));
    return out;
}

// A text the quoted form can carry: one line, and nothing after its terminating zero.
bool plainText(const std::vector<uint8_t> &data)
{
    auto end = std::find(data.begin(), data.end(), 0);
    if (end != data.end() && end + 1 != data.end())
        return false;
    return std::none_of(data.begin(), end, [](uint8_t c) { return c == '\r' || c == '\n'; });
}

std::string valueLine(const platform::RegNamedValue &v)
{
    const std::string name = quotedText(v.name) + "=";
    const auto &data = v.value.data;
    switch (v.value.type) {
    case platform::RegType::Dword:
        if (data.size() == 4)
            return name + StrPrintf("dword:%08x", platform::loadLe32(data.data()));
        break;
    case platform::RegType::Binary:
        return name + "hex:" + hexList(data);
    case platform::RegType::Sz:
        if (plainText(data))
            return name + quotedText(std::string(data.begin(), std::find(data.begin(), data.end(), 0)));
        break;
    default:
        break;
    }
    // Expandable and multiple strings, and any value the short forms cannot carry whole.
    return name + StrPrintf("hex(%x):", unsigned(v.value.type)) + hexList(data);
}

std::string section(std::string_view name, const std::vector<std::string> &lines)
{
    std::string out = std::string(kEol) + std::string(kEol) + "[" + std::string(name) + "]";
    for (const std::string &line : lines)
        out += std::string(kEol) + line;
    return out + std::string(kEol);
}

// ---- import -------------------------------------------------------------------------------

struct Section {
    std::string name;
    std::vector<std::string> lines;
};

bool readSections(const std::string &file, std::vector<Section> &sections, std::string *details)
{
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFileSize) {
        if (details)
            *details += ec ? StrPrintf("\n%s: cannot be read", file.c_str())
                           : StrPrintf("\n%s: %ju bytes, more than a settings file holds", file.c_str(), size);
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line that ends with a backslash continues on the next (long hexadecimal lists).
        while (line.size() >= 2 && line.compare(line.size() - 2, 2, ",\\") == 0) {
            std::string next;
            if (!std::getline(in, next))
                break;
            if (!next.empty() && next.back() == '\r')
                next.pop_back();
            line.pop_back();
            const size_t start = next.find_first_not_of(" \t");
            line += start == std::string::npos ? std::string() : next.substr(start);
        }
        // Blanks around a line are layout, as the INI functions take them, never part of a name.
        const size_t first = line.find_first_not_of(" \t");
        line.erase(0, first == std::string::npos ? line.size() : first);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            sections.push_back({line.substr(1, line.size() - 2), {}});
        else if (!sections.empty() && !line.empty() && line.front() != ';')
            sections.back().lines.push_back(line);
    }
    return true;
}

std::string unescape(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"'))
            ++i;
        out += s[i];
    }
    return out;
}

// The end of a quoted text that starts at open (its opening quote): the next quote that no
// backslash escapes, or npos.
size_t closingQuote(std::string_view s, size_t open)
{
    for (size_t i = open + 1; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size())
            ++i;
        else if (s[i] == '"')
            return i;
    }
    return std::string_view::npos;
}

bool parseHexList(std::string_view list, std::vector<uint8_t> &out)
{
    if (std::all_of(list.begin(), list.end(), support::ascii::isSpace))
        return true;
    std::string item;
    std::istringstream in{std::string(list)};
    while (std::getline(in, item, ',')) {
        item.erase(std::remove_if(item.begin(), item.end(), support::ascii::isSpace), item.end());
        if (item.empty() || item.size() > 8 || !std::all_of(item.begin(), item.end(), support::ascii::isHexDigit))
            return false;
        out.push_back(uint8_t(std::stoul(item, nullptr, 16)));
    }
    return true;
}

enum class LineResult { Written, LeftOut, Refused, NotWritten, BadTag };

LineResult written(bool stored) { return stored ? LineResult::Written : LineResult::NotWritten; }

// name receives the value's name once it could be read.
LineResult importLine(const std::string &line, const std::string &key, HKEY root, const RegPatterns *skipped,
                      std::string &name)
{
    size_t eq;
    if (line.front() == '"') {
        size_t close = closingQuote(line, 0);
        if (close == std::string::npos || (eq = line.find('=', close)) == std::string::npos)
            return LineResult::Refused;
        name = unescape(std::string_view(line).substr(1, close - 1));
    } else {
        if ((eq = line.find('=')) == std::string::npos)
            return LineResult::Refused;
        name = unescape(std::string_view(line).substr(0, eq)); // taken literally: "@" is a name
    }
    if (skipped && MatchKeyName(name, *skipped))
        return LineResult::LeftOut;
    const std::string_view value = std::string_view(line).substr(eq + 1);
    if (!value.empty() && value.front() == '"') {
        size_t close = closingQuote(value, 0);
        std::string text = unescape(value.substr(1, close == std::string_view::npos ? value.npos : close - 1));
        return written(SetRegistryEntry(key, name.c_str(), text.c_str(), uint32_t(text.size() + 1), REG_SZ, root));
    }
    const size_t colon = value.find(':');
    if (colon == std::string_view::npos)
        return LineResult::Refused; // neither a text nor a typed value
    const std::string_view tag = value.substr(0, colon), rest = value.substr(colon + 1);
    if (startsWithNoCase(tag, "dword") && tag.size() == 5) {
        std::string digits(rest);
        if (digits.empty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), support::ascii::isHexDigit))
            return LineResult::Refused;
        uint8_t le[4];
        platform::storeLe32(le, uint32_t(std::stoul(digits, nullptr, 16)));
        return written(SetRegistryEntry(key, name.c_str(), le, 4, REG_DWORD, root));
    }
    uint32_t type = REG_BINARY;
    if (startsWithNoCase(tag, "hex(") && tag.back() == ')' && tag.size() > 5) {
        std::string t(tag.substr(4, tag.size() - 5));
        if (t.size() > 8 || !std::all_of(t.begin(), t.end(), support::ascii::isHexDigit))
            return LineResult::BadTag;
        type = uint32_t(std::stoul(t, nullptr, 16));
    } else if (!(tag.size() == 3 && startsWithNoCase(tag, "hex"))) {
        return LineResult::BadTag;
    }
    std::vector<uint8_t> bytes;
    if (!parseHexList(rest, bytes))
        return LineResult::Refused;
    if (bytes.empty())
        return LineResult::Written; // an empty list writes nothing
    return written(SetRegistryEntry(key, name.c_str(), bytes.data(), uint32_t(bytes.size()), type, root));
}

// Root and key of a section name; the older brand's tree loads into the current one.
void sectionTarget(std::string_view name, HKEY &root, std::string &key)
{
    if (startsWithNoCase(name, kCurrentUser)) {
        root = HKEY_CURRENT_USER;
        name.remove_prefix(kCurrentUser.size());
    } else {
        root = HKEY_USERS;
        if (startsWithNoCase(name, kUsers))
            name.remove_prefix(kUsers.size());
    }
    if (!name.empty() && name.front() == '\\')
        name.remove_prefix(1);
    key = name;
    if (size_t zav = key.find("\\ZAV\\"); zav != std::string::npos)
        key.replace(zav + 1, 3, "QSC");
}

// This program's own keys, where an import may write (as they will be after the mapping).
bool ownKey(const std::string &key, HKEY root)
{
    std::string k = key;
    HKEY r = root;
    RegChangeUserByCurrentUser(k, r);
    const std::string_view tree = r == HKEY_CURRENT_USER ? kOwnTreeUser : kOwnTreeUsers;
    return startsWithNoCase(k, tree) && (k.size() == tree.size() || k[tree.size()] == '\\')
        && k.find("\\\\") == std::string::npos && k.back() != '\\';
}

// The key itself or one of its direct subkeys, both taken as they will be after the mapping.
bool withinLimit(const std::string &key, HKEY root, const RegImportLimits &limits)
{
    std::string k = key, top = limits.key;
    HKEY r = root, topRoot = HKEY_USERS;
    RegChangeUserByCurrentUser(k, r);
    RegChangeUserByCurrentUser(top, topRoot);
    if (!top.empty() && top.back() == '\\')
        top.pop_back();
    if (r != topRoot || !startsWithNoCase(k, top))
        return false;
    return k.size() == top.size() || (k[top.size()] == '\\' && k.find('\\', top.size() + 1) == std::string::npos);
}

// Whether the section may be written at all; details name one that may not.
bool mayImport(const Section &s, std::string *details, const RegImportLimits *limits)
{
    HKEY root;
    std::string key;
    sectionTarget(s.name, root, key);
    if (ownKey(key, root) && (!limits || withinLimit(key, root, *limits)))
        return true;
    if (details)
        *details += StrPrintf("\n[%s]: refused, not a key of this program", s.name.c_str());
    return false;
}

bool importSection(const Section &s, std::string *details, const RegImportLimits *limits)
{
    HKEY root;
    std::string key;
    sectionTarget(s.name, root, key);
    // A key exported without values (only subkeys, or nothing) comes back as a key.
    if (s.lines.empty() && !CreateRegistryKey(key, root)) {
        if (details)
            *details += StrPrintf("\n[%s]: cannot be written", s.name.c_str());
        return false;
    }
    bool ok = true;
    for (const std::string &line : s.lines) {
        std::string name;
        switch (importLine(line, key, root, limits ? &limits->skippedValues : nullptr, name)) {
        case LineResult::Written:
            break;
        case LineResult::LeftOut:
            if (limits->leftOut)
                limits->leftOut->push_back(std::string(lastComponent(key)) + "\\" + name);
            break;
        case LineResult::Refused:
            if (details)
                *details += StrPrintf("\n[%s]: line refused: %s", s.name.c_str(), line.c_str());
            ok = false;
            break;
        case LineResult::NotWritten:
            if (details)
                *details += StrPrintf("\n[%s]: cannot be written: %s", s.name.c_str(), line.c_str());
            ok = false;
            break;
        case LineResult::BadTag:
            if (details)
                *details += StrPrintf("\n[%s]: unknown value type, rest of the section skipped: %s",
                                      s.name.c_str(), line.c_str());
            return false;
        }
    }
    return ok;
}

} // namespace

bool MatchKeyName(std::string_view name, const RegPatterns &patterns)
{
    const std::string_view last = lastComponent(name);
    for (const std::string &p : patterns) {
        if (p.empty())
            break;
        const size_t star = p.find('*');
        if (star == std::string::npos) {
            if (last.size() == p.size() && startsWithNoCase(last, p))
                return true;
            continue;
        }
        const std::string_view prefix = std::string_view(p).substr(0, star);
        const std::string_view suffix = std::string_view(p).substr(star + 1);
        if (last.size() > suffix.size() && startsWithNoCase(last, prefix)
            && ::strncasecmp(last.data() + last.size() - suffix.size(), suffix.data(), suffix.size()) == 0)
            return true;
    }
    return false;
}

bool SaveRegKey(std::string_view key, const std::string &file, const RegPatterns *exclude,
                const RegPatterns *include, std::string *details, HKEY root)
{
    if (key.empty() || file.empty())
        return false;
    std::string k(key);
    RegChangeUserByCurrentUser(k, root);
    if (!k.empty() && k.back() == '\\')
        k.pop_back();
    const std::string sectionBase = std::string(root == HKEY_USERS ? kUsers : kCurrentUser) + "\\" + k;
    std::string text(kHeader);
    bool complete = true;
    try {
        platform::Registry &reg = platform::Registry::shared();
        if (!reg.keyExists(root, k)) {
            if (details)
                *details += StrPrintf("\n%s: no such key", sectionBase.c_str());
            return false;
        }
        text += section(sectionBase, {});
        for (const std::string &sub : reg.subkeys(root, k)) {
            if (!selected(sub, exclude, include))
                continue;
            std::vector<std::string> lines;
            for (const platform::RegNamedValue &v : reg.values(root, k + "\\" + sub)) {
                // A line break in a name would split its line: the format has no form for it.
                if (v.name.find_first_of("\r\n") != std::string::npos) {
                    if (details)
                        *details += StrPrintf("\n%s\\%s: a value whose name holds a line break cannot be "
                                              "written and was left out",
                                              sectionBase.c_str(), sub.c_str());
                    complete = false;
                    continue;
                }
                lines.push_back(valueLine(v));
            }
            text += section(sectionBase + "\\" + sub, lines);
        }
    } catch (const std::exception &e) {
        if (details)
            *details += StrPrintf("\n%s: %s", sectionBase.c_str(), e.what());
        return false;
    }
    // Replaced whole, so a full disk or a crash keeps the previous export.
    try {
        platform::saveFileAtomically(file, text);
    } catch (const platform::FileSaveError &e) {
        if (details)
            *details += StrPrintf("\n%s", e.what());
        return false;
    }
    return complete;
}

bool LoadRegKey(const std::string &file, const RegPatterns *exclude, const RegPatterns *include,
                std::string *details, const RegImportLimits *limits)
{
    std::vector<Section> sections;
    if (!readSections(file, sections, details))
        return false;
    // A file that would write elsewhere is refused before anything is written.
    bool acceptable = true;
    for (const Section &s : sections)
        if (selected(s.name, exclude, include) && !mayImport(s, details, limits))
            acceptable = false;
    if (!acceptable)
        return false;
    for (const Section &s : sections)
        if (selected(s.name, exclude, include) && !importSection(s, details, limits))
            return false;
    return true;
}

bool FindOneSection(const std::string &file, const RegPatterns *patterns, bool wanted)
{
    std::vector<Section> sections;
    if (!patterns || !readSections(file, sections, nullptr))
        return false;
    return std::any_of(sections.begin(), sections.end(),
                       [&](const Section &s) { return MatchKeyName(s.name, *patterns) == wanted; });
}
