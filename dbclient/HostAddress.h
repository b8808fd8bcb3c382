// The host string of QDB_SelHost and the probes: a host name or dotted IPv4 address,
// optionally followed by ":" and a port (default 2500).
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <string>

namespace qdb {

struct HostAddress {
    std::string host; // the text before ":"
    uint16_t port = 0;
    sockaddr_in address {};
};

// QDB_OK, or QDB_FAILURE for a null, empty or too long string, a bad port or address, or a
// failed name lookup. maxLength is the longest string accepted.
int32_t parseHost(const char *text, size_t maxLength, HostAddress &out);

} // namespace qdb
