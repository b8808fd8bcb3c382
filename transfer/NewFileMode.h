// The mode a file this program creates for the user gets: what any new file gets from the
// user's umask. Files are written under a temporary name with mode 0600 first and get this
// mode as they take their own name.
#pragma once

#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <sys/types.h>

namespace transfer {

inline mode_t newFileMode()
{
    // Read, not set and set back: umask(2) alone would change it for every thread meanwhile.
    mode_t mask = 022;
    if (std::FILE *f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = mode_t(value);
                break;
            }
        }
        std::fclose(f);
    }
    return 0666 & ~mask & 07777;
}

} // namespace transfer
