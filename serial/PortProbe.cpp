/*
 * Decides whether a COM port can be offered, from its stored status and a timed trial open of its
 * device, and records what it learned.
 */
#include "serial/PortProbe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serial {

bool CheckComAvailable(SettingsLocation &app, unsigned port, ProbeNotice &notice)
{
    const int status = GetComStatus(app, port);
    if (status == kStatusDisabled)
        return false;
    const std::string name = "COM" + std::to_string(port);
    const bool shown = status == kStatusUnset;
    if (shown)
        notice.show("Checking the serial port " + name + "...");
    const auto start = std::chrono::steady_clock::now();
    const std::string device = ComDevice(app, port).string();
    struct stat st{};
    int fd = -1;
    // O_NONBLOCK keeps the open from waiting for a carrier.
    if (::stat(device.c_str(), &st) == 0 && S_ISCHR(st.st_mode))
        fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const bool opened = fd >= 0 && ::isatty(fd);
    if (fd >= 0)
        ::close(fd);
    const auto took = std::chrono::steady_clock::now() - start;
    if (shown) {
        SetComStatus(app, port, kStatusSet);
        notice.close();
    }
    // Comes after the status was stored as Set, so a slow first probe ends as Disabled; an Enabled
    // port is spared however long it took.
    if (took > kSlowPortOpen && status != kStatusEnabled) {
        SetComStatus(app, port, kStatusDisabled);
        return false;
    }
    return opened;
}

} // namespace serial
