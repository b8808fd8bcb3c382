// What SmbShare asks of the SMB client module. libsmbclient brings about ninety libraries of
// its own, so it lives in a module (liborvexws_smb.so, beside the program's libraries) that
// SmbShare opens when a network folder is first used, not at the program's start.
#pragma once

#include "transfer/SmbShare.h"

namespace transfer {

class SmbClient {
public:
    virtual ~SmbClient() = default;
    virtual std::optional<std::vector<app::NetResource>> browse(const std::string &server, const std::string &workgroup,
                                                                std::string &error) = 0;
    virtual std::optional<std::vector<SmbEntry>> list(const std::string &url, std::string &error) = 0;
    virtual bool fetch(const std::string &url, const std::string &localPath, std::string &error) = 0;
    virtual bool put(const std::string &localPath, const std::string &url, std::string &error) = 0;
    virtual bool makeFolders(const std::string &url, std::string &error) = 0;
};

// The module's file and its one entry, which makes a client that asks logins through askLogin.
inline constexpr const char *kSmbClientModule = "liborvexws_smb.so";
inline constexpr const char *kSmbClientEntry = "orvexws_make_smb_client";
using MakeSmbClient = SmbClient *(SmbShare::AskLogin askLogin);

} // namespace transfer
