// Takes every free descriptor number below FD_SETSIZE for as long as it lives, so that the
// sockets the code under test opens meanwhile get numbers an fd_set cannot hold: code that
// still builds one writes past it (which the sanitizers report) or refuses the socket.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>

#include <vector>

namespace sessiontest {

class LowDescriptorsTaken {
public:
    LowDescriptorsTaken()
    {
        constexpr rlim_t kWanted = FD_SETSIZE + 256;
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return;
        if (limit.rlim_cur < kWanted) {
            if (limit.rlim_max < kWanted)
                return;
            limit.rlim_cur = kWanted;
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                return;
        }
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            if (fd >= FD_SETSIZE) {
                ::close(fd);
                m_ok = true;
                return;
            }
            m_taken.push_back(fd);
        }
    }
    ~LowDescriptorsTaken()
    {
        for (int fd : m_taken)
            ::close(fd);
    }
    LowDescriptorsTaken(const LowDescriptorsTaken &) = delete;
    LowDescriptorsTaken &operator=(const LowDescriptorsTaken &) = delete;

    // False when this process may not hold that many descriptors.
    bool ok() const { return m_ok; }

private:
    std::vector<int> m_taken;
    bool m_ok = false;
};

} // namespace sessiontest
