// Network mounts; see NetworkMounts.h.
#include "shell/ui/NetworkMounts.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

namespace app::ui {

namespace {

bool isNetworkType(std::string_view type)
{
    static constexpr std::string_view kTypes[] = {"cifs", "smb3", "smbfs", "nfs", "nfs4", "fuse.sshfs", "sshfs"};
    return std::ranges::find(kTypes, type) != std::end(kTypes);
}

// mountinfo writes blanks, tabs, line feeds and backslashes as octal escapes.
std::string unescape(std::string_view field)
{
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
            octal(field[i + 3])) {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Server and share of a mount source: "//server/share" (cifs), "server:/path" (nfs) or
// "user@server:/path" (sshfs).
bool splitSource(std::string_view source, NetworkMount &mount)
{
    if (source.starts_with("//")) {
        source.remove_prefix(2);
        const size_t slash = source.find('/');
        if (slash == 0 || slash == std::string_view::npos || slash + 1 == source.size())
            return false;
        mount.server = source.substr(0, slash);
        mount.share = source.substr(slash + 1);
        return true;
    }
    const size_t colon = source.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    std::string_view server = source.substr(0, colon);
    if (const size_t at = server.rfind('@'); at != std::string_view::npos)
        server.remove_prefix(at + 1);
    const std::string_view path = source.substr(colon + 1);
    if (server.empty() || path.empty())
        return false;
    mount.server = server;
    mount.share = path;
    return true;
}

} // namespace

std::vector<NetworkMount> ParseMountInfo(std::string_view text)
{
    std::vector<NetworkMount> mounts;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        const std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
        // id parent dev root mountpoint options [optional...] - type source superoptions
        const auto dash = std::ranges::find(f, "-");
        if (f.size() < 10 || dash == f.end() || std::distance(f.begin(), dash) < 6 || f.end() - dash < 3)
            continue;
        NetworkMount mount;
        mount.fsType = *(dash + 1);
        if (!isNetworkType(mount.fsType) || !splitSource(unescape(*(dash + 2)), mount))
            continue;
        mount.mountPoint = unescape(f[4]);
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

std::vector<NetworkMount> ReadNetworkMounts(const std::filesystem::path &mountinfo)
{
    std::ifstream in(mountinfo);
    if (!in)
        return {};
    return ParseMountInfo(std::string(std::istreambuf_iterator<char>(in), {}));
}

std::vector<std::string> MountedSmbServers(const std::vector<NetworkMount> &mounts)
{
    static constexpr std::string_view kSmbTypes[] = {"cifs", "smb3", "smbfs"};
    std::vector<std::string> servers;
    for (const NetworkMount &mount : mounts) {
        const std::string server = "smb://" + mount.server;
        if (std::ranges::find(kSmbTypes, mount.fsType) != std::end(kSmbTypes) &&
            std::ranges::none_of(servers, [&](const std::string &s) { return equalNoCase(s, server); }))
            servers.push_back(server);
    }
    return servers;
}

} // namespace app::ui
