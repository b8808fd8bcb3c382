/*
 * Builds the target name for a file going either way between PC and host by splitting the source
 * name at its dots and filling a template with the parts. Parts are put together in the ANSI set
 * and local paths are UTF-8, so each direction converts at its edge. WindowsToHostName ends with
 * ValidateHostName and gives no name when that refuses; AppendHostFolderAsWindowsFolder puts its
 * element through IsSafeLocalElement before it touches the text.
 */
#include "transfer/NameConversion.h"

#include "transfer/FtxStrings.h"

#include "platform/codepage.h"

#include <algorithm>

namespace transfer {

namespace {

constexpr size_t kShortBase = 8, kShortExtension = 3;

bool has(const std::string &s, char c) { return s.find(c) != std::string::npos; }

// Text before and after the first c (the second empty when there is none).
std::pair<std::string, std::string> splitFirst(const std::string &s, char c)
{
    const size_t at = s.find(c);
    if (at == std::string::npos)
        return {s, {}};
    return {s.substr(0, at), s.substr(at + 1)};
}

} // namespace

std::pair<std::string, std::string> SplitDriveSuffix(const std::string &hostPath)
{
    const size_t colon = hostPath.find(':');
    if (colon == std::string::npos)
        return {hostPath, {}};
    // The colon stays with the suffix, so the two halves joined give the input again.
    return {hostPath.substr(0, colon), hostPath.substr(colon)};
}

std::optional<std::string> WindowsToHostName(const std::string &localPath, const std::string &hostTemplate,
                                             const NameRules &rules)
{
    const std::string utf8Name = localPath.substr(localPath.rfind('/') + 1);
    const std::string sourceName = platform::codepage::utf8ToAnsi(utf8Name);
    // A character the host set cannot hold would arrive as '?', one of the host's wildcards.
    if (platform::codepage::ansiToUtf8(sourceName) != utf8Name)
        return std::nullopt;
    auto [base, rest] = splitFirst(sourceName, '.');
    if (rules.shortNames) {
        // Both parts are cut to 8, so longfilename.extension1 becomes longfile.extensio.
        base.resize(std::min(base.size(), kShortBase));
        rest.resize(std::min(rest.size(), kShortBase));
    }

    std::string tmpl = hostTemplate;
    // A lone character is taken as a drive: "A" becomes "=.=:A", which keeps both source parts.
    if (tmpl.size() == 1 && tmpl != "=")
        tmpl = "=.=:" + tmpl;
    auto [withoutDrive, drive] = SplitDriveSuffix(tmpl);
    tmpl = withoutDrive;
    const size_t slash = tmpl.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : tmpl.substr(0, slash + 1);
    const std::string n = slash == std::string::npos ? tmpl : tmpl.substr(slash + 1);
    const auto [n1, n23] = splitFirst(n, '.');
    const auto [n2, n3] = splitFirst(n23, '.');

    std::string out = folder;
    // An empty name part, as in "dir/", takes both source parts; "dir/=.src" turns prog.txt into
    // dir/prog.src.
    out += n1.empty() || has(n1, '=') ? base : n1;
    out += '.';
    out += n1.empty() || has(n2, '=') ? rest : n2;
    if (!n3.empty()) {
        // "=" as the third part stands for the source base, so "lib.=.=" turns prog.src into
        // lib.src.prog; with "=" in the first two parts as well it adds nothing, as the base is
        // already there.
        if (!has(n3, '='))
            out += "." + n3;
        else if (!(!n1.empty() && has(n1, '=') && !n2.empty() && has(n2, '=')))
            out += "." + base;
    }
    out += drive;
    if (!ValidateHostName(out, rules))
        return std::nullopt;
    return out;
}

std::string HostToWindowsName(const std::string &hostPath, const std::string &localTemplate, const NameRules &rules)
{
    const std::string path = SplitDriveSuffix(hostPath).first;
    const std::string name = path.substr(path.rfind('/') + 1);
    const size_t dot1 = name.find('.');
    std::string p1 = name.substr(0, dot1), p2, p3;
    if (dot1 != std::string::npos) {
        const size_t dot2 = name.find('.', dot1 + 1);
        if (dot2 == std::string::npos) {
            p2 = name.substr(dot1 + 1);
        } else {
            p2 = name.substr(dot1 + 1, dot2 - dot1 - 1);
            p3 = name.substr(dot2 + 1);
        }
    }
    // With fewer than three parts the first one is the file's name: prog.src gives p3 = prog and
    // p2 = src, the same pair that lib.src.prog gives from its last two parts.
    if (dot1 == std::string::npos || name.find('.', dot1 + 1) == std::string::npos)
        p3 = p1;
    if (rules.shortNames && !rules.allowLongExtensions)
        p2.resize(std::min(p2.size(), kShortExtension));

    const size_t slash = localTemplate.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : localTemplate.substr(0, slash + 1);
    const auto [t1, t2] = splitFirst(slash == std::string::npos ? localTemplate : localTemplate.substr(slash + 1), '.');

    // Template parts go to ANSI first, so that the single conversion back at the end covers the
    // whole name.
    std::string out = t1.empty() || has(t1, '=') ? p3 : platform::codepage::utf8ToAnsi(t1);
    out += '.';
    out += t1.empty() || has(t2, '=') ? p2 : platform::codepage::utf8ToAnsi(t2);
    return folder + platform::codepage::ansiToUtf8(out);
}

bool ValidateHostName(const std::string &name, const NameRules &rules)
{
    if (has(name, '='))
        return false;
    // Counted from the colon, ":A" is 2 long and passes, ":AB" is 3 and is refused.
    if (const size_t colon = name.find(':'); colon != std::string::npos && name.size() - colon > 2)
        return false;
    if (!rules.shortNames)
        return true;
    const std::string path = SplitDriveSuffix(name).first;
    size_t at = 0;
    while (at <= path.size()) {
        const size_t slash = std::min(path.find('/', at), path.size());
        const auto dots = std::count(path.begin() + std::ptrdiff_t(at), path.begin() + std::ptrdiff_t(slash), '.');
        // The last element may hold two dots (lib.src.prog), an element followed by a slash only
        // one.
        if (dots > 2 || (dots == 2 && slash < path.size()))
            return false;
        at = slash + 1;
    }
    return true;
}

std::string HostNameRefusedText(const std::string &name) { return FtxFormat(txt::kHostNameRefused, {name}); }

bool IsSafeLocalElement(const std::string &element)
{
    if (element.empty() || element == "." || element == "..")
        return false;
    // Without the cast a signed char would make UTF-8 bytes from 0x80 up negative, and they would
    // be refused as control bytes.
    return std::none_of(element.begin(), element.end(), [](char c) { return uint8_t(c) < 0x20 || c == 0x7F || c == '/'; });
}

char GetDriveLetter(const std::string &path, bool before)
{
    const size_t colon = path.find(':');
    // There is no letter to read when the colon comes first (before) or last (after).
    if (colon == std::string::npos || (before && colon == 0) || (!before && colon + 1 >= path.size()))
        return 0;
    const char c = char(std::tolower(uint8_t(path[before ? colon - 1 : colon + 1])));
    return c >= 'a' && c <= 'z' ? c : 0;
}

void AppendParentFolderName(std::string &hostText, const std::string &localFolder)
{
    const size_t last = localFolder.rfind('/');
    // The folder is expected to end in "/": "/home/docs/" appends "docs/", but "/home/docs"
    // appends "home/".
    if (last == std::string::npos || last == 0)
        return;
    const size_t previous = localFolder.rfind('/', last - 1);
    if (previous == std::string::npos)
        return;
    const std::string name = localFolder.substr(previous + 1, last - previous - 1);
    hostText += platform::codepage::utf8ToAnsi(name) + "/";
}

bool AppendHostFolderAsWindowsFolder(std::string &localText, const std::string &hostFolder, const NameRules &rules)
{
    std::string path = SplitDriveSuffix(hostFolder).first;
    // Only one trailing mark goes: "lib/sub." and "lib/sub/" both leave "sub" as the last name.
    if (!path.empty() && (path.back() == '.' || path.back() == '/'))
        path.pop_back();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    std::string part = path.substr(slash + 1);
    // Only what follows the last dot is cut: "sub.source" becomes "sub.sou".
    if (rules.shortNames && !rules.allowLongExtensions)
        if (const size_t dot = part.rfind('.'); dot != std::string::npos && part.size() - dot - 1 > kShortExtension)
            part.resize(dot + 1 + kShortExtension);
    const std::string element = platform::codepage::ansiToUtf8(part);
    if (!IsSafeLocalElement(element))
        return false;
    localText += element + "/";
    return true;
}

} // namespace transfer
