// The mount table; see MountTable.h.
#include "support/MountTable.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

// The kernel writes blanks, tabs, line feeds and backslashes of a field as \ooo.
std::string unescape(std::string_view field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
            isOctal(field[i + 3])) {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

std::string_view withoutFinalSlash(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

bool holds(std::string_view mount, std::string_view path)
{
    mount = withoutFinalSlash(mount);
    if (mount == "/")
        return !path.empty() && path.front() == '/';
    return path.starts_with(mount) && (path.size() == mount.size() || path[mount.size()] == '/');
}

} // namespace

std::vector<MountEntry> ParseMountTable(std::string_view text)
{
    std::vector<MountEntry> mounts;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        const std::vector<std::string> f{std::istream_iterator<std::string>(words), {}};
        // id parent major:minor root mount-point options [optional fields...] - type source super
        size_t dash = 6;
        while (dash < f.size() && f[dash] != "-")
            ++dash;
        if (dash + 2 >= f.size())
            continue;
        mounts.push_back({unescape(f[4]), f[dash + 1], unescape(f[dash + 2])});
    }
    return mounts;
}

std::vector<MountEntry> ReadMountTable(const std::string &file)
{
    std::ifstream in(file);
    if (!in)
        return {};
    return ParseMountTable(std::string(std::istreambuf_iterator<char>(in), {}));
}

std::string MountPointHolding(std::string_view path, const std::vector<std::string> &mountPoints)
{
    std::string_view best = "/";
    for (const std::string &mount : mountPoints) {
        const std::string_view m = withoutFinalSlash(mount);
        if (holds(m, path) && m.size() > best.size())
            best = m;
    }
    return std::string(best);
}
