// Whether a local socket listens. Its file is there from bind on, before listen: a peer that
// connects in between is refused, so a test waits for the listening socket, not the file.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orvextest {

inline bool listens(const std::filesystem::path &socket)
{
    // The kernel's list of local sockets: "Num RefCount Protocol Flags Type St Inode Path".
    constexpr unsigned long kAcceptingConnections = 0x10000; // __SO_ACCEPTCON
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string num, refs, protocol, flags, type, state, inode, path;
        if (fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path && path == socket.string() &&
            (std::stoul(flags, nullptr, 16) & kAcceptingConnections))
            return true;
    }
    return false;
}

} // namespace orvextest
