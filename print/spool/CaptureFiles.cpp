// The print path's temporary files; see CaptureFiles.h.
#include "print/spool/CaptureFiles.h"

#include "platform/paths.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace print {

static constexpr std::string_view kPrefix = "qwp";

std::filesystem::path MakeCaptureFile()
{
    return platform::paths::makePrivateTempFile(std::string(kPrefix) + std::to_string(getpid()) + "-");
}

// The process id in a capture file's name, 0 when the name is not one of ours.
static pid_t OwnerOf(const std::string &name)
{
    if (name.compare(0, kPrefix.size(), kPrefix) != 0)
        return 0;
    const char *first = name.data() + kPrefix.size();
    const char *last = name.data() + name.size();
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(first, last, pid);
    if (ec != std::errc() || end == first || end == last || *end != '-' || pid <= 0)
        return 0;
    return pid;
}

static bool IsAlive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

void RemoveStaleCaptureFiles()
{
    std::filesystem::path dir;
    try {
        dir = platform::paths::runtimeDir();
    } catch (const std::runtime_error &) {
        return; // no folder of ours, so nothing of ours to remove
    }
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(dir, ec)) {
        const pid_t owner = OwnerOf(entry.path().filename().string());
        if (owner != 0 && owner != getpid() && !IsAlive(owner) && entry.is_regular_file(ec))
            DeleteTempFile(entry.path());
    }
}

void DeleteTempFile(const std::filesystem::path &path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

} // namespace print
