// Recovery of sessions that ended abnormally: a running session keeps its temporary profile
// "qhp*.tmp" in the session's private temporary folder, held (platform/filehold.h); a file
// nobody holds was left behind. At the next start such files (only regular files of this user) are
// relaunched, one new process each, or deleted, as the reconnection mode says.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace app {

// How the recovery decides: the reconnection mode (1 ask, 2 never, other: without asking) and
// whether reconnection is disabled altogether.
struct RecoveryPolicy {
    uint8_t reconnectMode = 0;
    bool reconnectionDisabled = false;
    bool trace = false;
};

class SessionRecovery {
public:
    // Starts the program with argv; false when it could not be started.
    using Launch = std::function<bool(const std::vector<std::string> &argv)>;

    SessionRecovery();

    // The session files that earlier runs left behind; with ask they are relaunched or deleted
    // as the policy says (0 when deleted).
    unsigned FindOrphanedSessions(const std::string &programPath, bool ask, std::string *log);
    // The policy's answer for that many files: the user's (mode 1), no (mode 2 or disabled) or yes.
    bool ShouldReconnect(unsigned files, std::string *log);
    bool AskReconnect(unsigned files, std::string *log);
    // The orphaned files of the folder whose names match the pattern ("qhp*.tmp", letters in
    // any case); with countOnly false they are relaunched (launch) or deleted.
    unsigned ScanTempFiles(const std::string &folder, const std::string &pattern, const std::string &programPath,
                           bool countOnly, bool launch);

    RecoveryPolicy policy;
    Launch launch;
    // The folder searched; empty: this session's temporary folder.
    std::string folder;
};

} // namespace app
