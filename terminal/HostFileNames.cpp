// Confinement of host-given file names; see HostFileNames.h.
#include "terminal/HostFileNames.h"

#include <sys/stat.h>

namespace terminal {

namespace {

bool plainPart(std::string_view part)
{
    return !part.empty() && part != "." && part != ".." && part.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool isLink(const std::filesystem::path &p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

std::optional<std::filesystem::path> BaseNameIn(const std::filesystem::path &folder, std::string_view name)
{
    if (!plainPart(name))
        return std::nullopt;
    return folder / std::string(name);
}

std::optional<std::filesystem::path> PathInFolder(const std::filesystem::path &folder, std::string_view relative)
{
    if (relative.size() >= 2 && relative[1] == ':')
        return std::nullopt;
    std::filesystem::path out = folder;
    size_t at = 0;
    do {
        const size_t sep = relative.find_first_of("/\\", at);
        const std::string_view part = relative.substr(at, sep == std::string_view::npos ? sep : sep - at);
        if (!plainPart(part))
            return std::nullopt;
        out /= std::string(part);
        if (isLink(out))
            return std::nullopt;
        at = sep == std::string_view::npos ? sep : sep + 1;
    } while (at != std::string_view::npos);
    return out;
}

} // namespace terminal
