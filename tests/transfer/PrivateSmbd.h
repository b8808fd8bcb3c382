// A private samba server for the network-folder tests: Debian's smbd on 127.0.0.1 at a free
// high port, with its own smb.conf and private folders in a short folder of its own, one share
// (a folder the test names, also shared as the hidden "hidden$") and one account (the user
// running the test, with kPassword). The server and the RPC helper it starts are stopped and
// their folders removed when the object goes.
#pragma once

#include "tests/common/testprocess.h"

#include <filesystem>
#include <memory>
#include <string>

namespace transfer::test {

class PrivateSmbd {
public:
    static constexpr const char *kPassword = "Secret-4711";

    explicit PrivateSmbd(const std::filesystem::path &share);
    ~PrivateSmbd();
    PrivateSmbd(const PrivateSmbd &) = delete;
    PrivateSmbd &operator=(const PrivateSmbd &) = delete;

    // True when smbd and pdbedit are installed.
    static bool available();
    // Keeps this process's network clients off the LAN: a home folder whose client settings
    // turn NetBIOS off, so browsing the whole network broadcasts nothing.
    static void keepClientsOnThisMachine(const std::filesystem::path &home);
    // Waits until the server takes connections; false with its log in why when it ended.
    bool ready(std::string &why);
    // "smb://127.0.0.1:<port>/share" and path.
    std::string url(const std::string &path) const;

    std::filesystem::path share, state;
    uint16_t port;
    std::string user;

private:
    bool m_added = false;
    std::unique_ptr<orvextest::TestProcess> m_smbd;
};

} // namespace transfer::test
