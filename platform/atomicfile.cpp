// The temporary file, its sync and rename, and the clean-up of ones a killed save left.
#include "platform/atomicfile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

// mkstemp's six letters after ".<name>.".
constexpr size_t kTempLetters = 6;
// A save lasts milliseconds; a temporary file this old belongs to none that still runs.
constexpr auto kStaleAfter = std::chrono::minutes(1);

[[noreturn]] void fail(const std::string &what, const fs::path &file, int err)
{
    throw FileSaveError("cannot save " + file.string() + ": " + what + ": " + std::strerror(err));
}

void removeStaleTemporaries(const fs::path &dir, const std::string &prefix)
{
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kTempLetters || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::error_code statError;
        if (it->is_regular_file(statError) && now - it->last_write_time(statError) > kStaleAfter && !statError)
            fs::remove(it->path(), statError);
    }
}

} // namespace

void saveFileAtomically(const fs::path &file, std::string_view bytes, SavedMode savedMode)
{
    std::error_code ec;
    fs::path target = file;
    if (fs::is_symlink(fs::symlink_status(file, ec))) {
        target = fs::weakly_canonical(file, ec);
        if (ec)
            throw FileSaveError("cannot follow the link " + file.string() + ": " + ec.message());
    }
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");

    mode_t mode = 0600;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        // The rename would replace a file its owner made read-only; writing to it must fail.
        if (::access(target.c_str(), W_OK) != 0)
            fail("not writable", file, errno);
        if (savedMode == SavedMode::KeepMode)
            mode = st.st_mode & 07777;
    }

    const std::string prefix = std::string(".").append(target.filename().string()) + ".";
    removeStaleTemporaries(dir, prefix);
    std::string tmp = (dir / (prefix + std::string(kTempLetters, 'X'))).string();
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        fail("no temporary file in " + dir.string(), file, errno);
    auto abandon = [&](const char *what) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        fail(what, file, err);
    };
    if (::fchmod(fd, mode) != 0)
        abandon("cannot set the mode");
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            abandon("cannot write");
        done += size_t(n);
    }
    if (::fsync(fd) != 0)
        abandon("cannot sync");
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        fail("cannot close", file, err);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        fail("cannot rename over it", file, err);
    }
    // The rename itself lasts only once the folder is on disk too.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

} // namespace platform
