// Wiping and the process's dump switch.
#include "session/crypt/secret_memory.h"

#include <sys/resource.h>

namespace session::crypt {

void wipe(std::vector<uint8_t> &bytes)
{
    bytes.resize(bytes.capacity());
    if (!bytes.empty())
        ::explicit_bzero(bytes.data(), bytes.size());
    bytes.clear();
}

void keepKeysOutOfCoreDumps()
{
    // A core limit of 0 is honoured by the kernel and by the crash collectors a core pattern
    // pipes to. Not PR_SET_DUMPABLE: it would also hide /proc/PID/exe, by which other instances
    // of the program find this one.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

} // namespace session::crypt
