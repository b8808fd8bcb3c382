// UDP probe, discovery and stop of database servers. Each call uses its own socket and
// buffers, so several threads may probe at once.
#pragma once

#include <cstdint>

namespace qdb {

// The environment variable that sends discovery to one address instead of the broadcast
// addresses of the local interfaces (tests point it at 127.0.0.1).
constexpr const char *kDiscoveryAddressVariable = "ORVEXWS_QDB_DISCOVERY_ADDRESS";

// QDB_IsActive: 2600, 2601, 2001 (bad host), or 0 with lastError set.
int32_t probeServer(const char *host, int32_t &lastError);
// QDB_GetServers: the number of entries filled, or 0 with lastError set.
int32_t findServers(char **servers, int32_t maxServers, int32_t port, int32_t &lastError);
// QDB_Stop: 2606, 2605, 2601, 2001, or 0 with lastError set.
int32_t stopServer(const char *host, int32_t &lastError);

} // namespace qdb
