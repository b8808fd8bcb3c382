// Key-file reading and making. The checksum is taken in 10,240-byte chunks, so a large
// file never needs to be in memory at once.
#include "session/crypt/key_file.h"

#include "session/crypt/system_random.h"
#include "session/crypt/temp_file.h"

#include "platform/bytes.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace session::crypt {
namespace {

std::string quoted(const std::filesystem::path &p)
{
    std::string s = p.string();
    s.insert(s.begin(), '\'');
    s.push_back('\'');
    return s;
}

} // namespace

Status keyFileFacts(const std::filesystem::path &path, KeyFileFacts &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Status::error("key file " + quoted(path) + " cannot be opened: " + std::strerror(errno));
    KeyFileFacts facts;
    std::vector<uint8_t> chunk(kNewKeyFileSize); // a multiple of 4, so words never straddle chunks
    while (in) {
        in.read(reinterpret_cast<char *>(chunk.data()), std::streamsize(chunk.size()));
        const size_t got = size_t(in.gcount());
        facts.size += got;
        size_t i = 0;
        for (; i + 4 <= got; i += 4)
            facts.checksum ^= platform::loadLe32(&chunk[i]);
        if (i < got) {
            uint8_t last[4] = {};
            std::memcpy(last, &chunk[i], got - i);
            facts.checksum ^= platform::loadLe32(last);
        }
    }
    if (in.bad())
        return Status::error("key file " + quoted(path) + " cannot be read: " + std::strerror(errno));
    out = facts;
    return {};
}

Status ReadKeyFile(const std::filesystem::path &path, uint32_t &offset, std::span<uint8_t> key, KeyFileFacts &facts)
{
    if (path.empty() || key.empty())
        return Status::error("key file: no file name or no key length given");
    KeyFileFacts f;
    if (Status s = keyFileFacts(path, f); !s)
        return s;
    if (f.size < key.size())
        return Status::error("key file " + quoted(path) + " holds " + std::to_string(f.size) +
                             " bytes, fewer than the " + std::to_string(key.size()) + " of a key");
    const uint64_t used = std::min<uint64_t>(offset, f.size - key.size());
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::streamoff(used));
    in.read(reinterpret_cast<char *>(key.data()), std::streamsize(key.size()));
    if (size_t(in.gcount()) != key.size())
        return Status::error("key file " + quoted(path) + ": reading " + std::to_string(key.size()) +
                             " bytes at offset " + std::to_string(used) + " gave " + std::to_string(in.gcount()));
    offset = uint32_t(used);
    facts = f;
    return {};
}

Status NewKeyFile(const std::filesystem::path &path)
{
    std::vector<uint8_t> bytes(kNewKeyFileSize);
    fillRandom(bytes);
    // Written beside the target and renamed over it, so a failure never leaves half a key file.
    std::string temp = path.string() + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return Status::error("key file " + quoted(path) + " cannot be created: " + std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return Status::error("key file " + quoted(path) + " cannot be written: " + std::strerror(err));
        }
        done += size_t(n);
    }
    if (const int err = CommitTempFile(fd, temp, path); err != 0)
        return Status::error("key file " + quoted(path) + " cannot be saved: " + std::strerror(err));
    return {};
}

std::string BuildHostKeyFileName(std::string_view localPath, std::string_view hostPath)
{
    if (localPath.empty())
        return {};
    const size_t slash = localPath.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? localPath : localPath.substr(slash + 1);
    std::string_view folder = hostPath;
    std::string_view drive;
    if (const size_t colon = hostPath.find(':'); colon != std::string_view::npos) {
        folder = hostPath.substr(0, colon);
        drive = hostPath.substr(colon + 1, 1);
    }
    std::string result(folder);
    if (result.empty() || result.back() != '/')
        result += '/';
    result += name;
    if (!drive.empty()) {
        result += ':';
        result += drive;
    }
    return result;
}

} // namespace session::crypt
