// Host string parsing and the name lookup.
#include "dbclient/HostAddress.h"

#include "dbclient/Wire.h"
#include "qdb_api.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstring>
#include <netdb.h>

namespace qdb {

int32_t parseHost(const char *text, size_t maxLength, HostAddress &out)
{
    if (!text || !*text || std::strlen(text) > maxLength)
        return QDB_FAILURE;
    std::string s(text);
    size_t colon = s.find(':');
    out.host = s.substr(0, colon);
    uint32_t port = kDefaultPort;
    if (colon != s.npos) {
        // The digits after the colon; none at all is port 0.
        port = 0;
        for (size_t i = colon + 1; i < s.size() && std::isdigit(uint8_t(s[i])); ++i) {
            port = port * 10 + uint32_t(s[i] - '0');
            if (port > 65535)
                return QDB_FAILURE;
        }
    }
    out.port = uint16_t(port);
    out.address = {};
    out.address.sin_family = AF_INET;
    out.address.sin_port = htons(out.port);
    if (out.host.empty())
        return QDB_FAILURE;
    if (std::isalpha(uint8_t(out.host[0]))) {
        addrinfo hints {};
        hints.ai_family = AF_INET;
        addrinfo *found = nullptr;
        if (::getaddrinfo(out.host.c_str(), nullptr, &hints, &found) != 0 || !found)
            return QDB_FAILURE;
        out.address.sin_addr = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
        return QDB_OK;
    }
    return ::inet_pton(AF_INET, out.host.c_str(), &out.address.sin_addr) == 1 ? QDB_OK
                                                                              : QDB_FAILURE;
}

} // namespace qdb
