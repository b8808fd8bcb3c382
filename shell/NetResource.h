// The resources of the Windows network as its browser gives them, one level at a time:
// workgroups (or domains) by name, servers as "smb://server[:port]" and their disk shares as
// "smb://server[:port]/share".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace netres {
inline constexpr int kDomain = 1, kServer = 2, kShare = 3; // display types
} // namespace netres

struct NetResource {
    int displayType = 0;
    std::string remoteName, comment;
    bool operator==(const NetResource &) const = default;
};

// One level of the network: with no names the workgroups and domains, with a workgroup its
// servers, with a server (and any workgroup) that server's disk shares. None when the level
// could not be enumerated; the browser has told the user why.
using WinNetBrowser =
    std::function<std::optional<std::vector<NetResource>>(const std::string &server, const std::string &workgroup)>;

} // namespace app
