// Windows network folders through libsmbclient, named "smb://server[:port]/share/folder": their
// entries listed, files fetched into a PC file and put from one, folders made. A server that
// asks for a login gets the user's name and password from askLogin, asked when it is needed and
// kept only in this object's memory (never written anywhere).
#pragma once

#include "shell/NetResource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace transfer {

struct SmbLogin {
    std::string workgroup, user, password;
};

struct SmbEntry {
    std::string name;
    bool folder = false;
    uint64_t size = 0;
    int64_t mtime = 0;
};

class SmbClient;

// True for a name of the form "smb://...".
bool IsNetworkFolder(const std::string &path);
// True for "smb://server[:port]" without a share.
bool IsNetworkServer(const std::string &path);

class SmbShare {
public:
    // Asked with the server and share when the server wants a login; none when the user
    // declines.
    using AskLogin = std::function<std::optional<SmbLogin>(const std::string &server, const std::string &share)>;
    explicit SmbShare(AskLogin askLogin);
    ~SmbShare();
    SmbShare(const SmbShare &) = delete;
    SmbShare &operator=(const SmbShare &) = delete;

    // One level of the network (see app::WinNetBrowser): "smb://" gives the workgroups,
    // "smb://WORKGROUP" its servers, the server's name its disk shares (hidden ones, ending in
    // "$", left out as the Windows network browser does). None with the reason in error.
    std::optional<std::vector<app::NetResource>> browse(const std::string &server, const std::string &workgroup,
                                                        std::string &error);
    // The folder's entries without "." and "..", none with the reason in error.
    std::optional<std::vector<SmbEntry>> list(const std::string &url, std::string &error);
    // Copies the network file to a PC file (replaced) or a PC file to the network (replaced).
    bool fetch(const std::string &url, const std::string &localPath, std::string &error);
    bool put(const std::string &localPath, const std::string &url, std::string &error);
    // Makes the folder and those above it in the share that are missing.
    bool makeFolders(const std::string &url, std::string &error);

private:
    SmbClient *client(std::string &error);

    struct Context;
    std::unique_ptr<Context> m;
};

} // namespace transfer
