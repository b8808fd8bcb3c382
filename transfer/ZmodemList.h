// A transfer list moved with ZMODEM, a session per file: for each file a command line typed to
// the host starts its send program (the PC receives) or its receive program (the PC sends).
#pragma once

#include "transfer/TransferOwner.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace transfer {

struct ZmodemListItem {
    bool receive = false;       // host to PC
    std::string source, target; // host names carry their drive suffix
};

// What the list needs of the program beyond the line.
class ZmodemListHost {
public:
    virtual ~ZmodemListHost() = default;
    // Types a line to the host as its keyboard would; false when nothing can type it.
    virtual bool typeToHost(const std::string &line) = 0;
    // What the host wrote before its program's first frame (the echo of the command, a prompt).
    virtual void hostOutput(std::span<const uint8_t>) {}
    // A host file's size and time; none when the host has no such file.
    virtual std::optional<FileFacts> hostFile(const std::string &hostName) = 0;
    // The replace prompt for a target that exists; the answer goes into the options word (the
    // query bit cleared for the rest, kCancelRest alone to stop the list).
    virtual void askReplace(const FileFacts &source, const FileFacts &target, bool lastFile, uint16_t &options) = 0;
    // A file that went whole to the host takes the PC file's time there too.
    virtual void setHostFileTime(const std::string &, int64_t) {}
};

} // namespace transfer
