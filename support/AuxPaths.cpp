// Path helpers over std::filesystem; the mount lookup reads the mount table so that no thread
// ever has to change the process's current folder.
#include "support/AuxPaths.h"
#include "support/Ascii.h"
#include "support/MountTable.h"

#include "platform/paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool LastIsBSlash(std::string_view text, char sep)
{
    return !text.empty() && text.back() == sep;
}

std::string &EndingBSlash(std::string &path, bool add, char sep)
{
    if (add && !LastIsBSlash(path, sep))
        path += sep;
    else if (!add && LastIsBSlash(path, sep))
        path.pop_back();
    return path;
}

std::string &CompossePaths(std::string &out, std::string_view folder, std::string_view name)
{
    std::string joined(folder);
    EndingBSlash(joined, !(name.size() && name.front() == kLocalPathSep));
    joined += name;
    out = std::move(joined);
    return out;
}

std::string GetDrive(std::string_view path)
{
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec)
        return {};
    fs::path target = path.empty() ? cwd : fs::path(path);
    if (target.is_relative())
        target = cwd / target;
    target = fs::weakly_canonical(target, ec);
    if (ec)
        target = cwd;

    std::vector<std::string> mountPoints;
    for (MountEntry &mount : ReadMountTable())
        mountPoints.push_back(std::move(mount.mountPoint));
    std::string drive = MountPointHolding(target.lexically_normal().string(), mountPoints);
    return EndingBSlash(drive, true);
}

void ExpandPath(std::string_view path)
{
    size_t cut = path.rfind(kLocalPathSep);
    if (cut == std::string_view::npos || cut == 0)
        return;
    std::error_code ec; // as on the original system, a folder that cannot be made is not reported
    fs::create_directories(fs::path(path.substr(0, cut)), ec);
}

const std::string &FormFNameInAppPath(std::string_view name, std::string &out)
{
    if (name.find(kLocalPathSep) != std::string_view::npos)
        out = name;
    else
        out = (platform::paths::programDir() / fs::path(name)).string();
    return out;
}

bool IsORVEXPath(std::string_view name)
{
    if (name.find('\\') != std::string_view::npos || (!name.empty() && name.front() == '/'))
        return false;
    size_t colon = name.find(':');
    return colon == std::string_view::npos || name.size() - colon == 2;
}

bool IsFileExt(std::string_view name, std::string_view ext)
{
    if (name.empty())
        return false;
    size_t start = name.find_last_of('\\');
    if (start == std::string_view::npos)
        start = name.find_last_of('/');
    std::string_view file = start == std::string_view::npos ? name : name.substr(start + 1);
    size_t colon = file.rfind(':');
    if (colon != std::string_view::npos) {
        if (file.size() - colon == 2)
            file = file.substr(0, colon); // host drive letter, as in PHOTO.JPG:B
        else
            file = file.substr(colon + 1);
    }
    size_t dot = file.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    std::string_view own = file.substr(dot);
    return std::equal(own.begin(), own.end(), ext.begin(), ext.end(), [](char a, char b) {
        return support::ascii::toLower(a) == support::ascii::toLower(b);
    });
}

bool IsJPG(std::string_view name) { return IsFileExt(name, ".jpg"); }
bool IsBMP(std::string_view name) { return IsFileExt(name, ".bmp"); }
