// File conversion through the link cipher. The result is written to a private temporary
// file beside the target and renamed over it at the end, so a failed or cut conversion
// never leaves half a file under the target's name.
#include "session/crypt/encrypt_file_tool.h"
#include "session/crypt/temp_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace session::crypt {
namespace fs = std::filesystem;

namespace {

ConvertResult failure(std::string message, uint64_t read = 0)
{
    return {Status::error(message), read, message};
}

bool writeAll(int fd, const std::vector<uint8_t> &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

Status makeToolKey(std::string_view text, std::vector<uint8_t> &key)
{
    if (text.empty() || text.size() >= kToolKeyLength)
        return Status::error("encryption file tool: key text of " + std::to_string(text.size()) +
                             " characters, needs 1 to " + std::to_string(kToolKeyLength - 1));
    key.resize(kToolKeyLength);
    for (size_t i = 0; i < kToolKeyLength; ++i)
        key[i] = uint8_t(uint8_t(text[i % text.size()]) ^ uint8_t(i));
    std::copy(text.begin(), text.end(), key.begin());
    return {};
}

ConvertResult ConvertFile(const fs::path &source, const fs::path &target, CSimpleEncript &link, bool encrypt)
{
    std::error_code ec;
    const uint64_t size = fs::file_size(source, ec);
    std::ifstream in(source, std::ios::binary);
    if (ec || size == 0 || !in)
        return failure("Error trying to open source file '" + source.string() + "'");

    std::string temp = target.string() + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return failure("Error trying to open target file '" + target.string() + "'");
    auto abandon = [&](std::string message, uint64_t read) {
        ::close(fd);
        ::unlink(temp.c_str());
        return failure(std::move(message), read);
    };

    const auto started = std::chrono::steady_clock::now();
    if (!encrypt)
        link.ResetBlockState();
    uint64_t read = 0;
    std::vector<uint8_t> piece(kFileToolPiece), out;
    while (in) {
        in.read(reinterpret_cast<char *>(piece.data()), std::streamsize(piece.size()));
        const size_t got = size_t(in.gcount());
        if (got == 0)
            break;
        read += got;
        out.clear();
        std::span<const uint8_t> bytes(piece.data(), got);
        Status s = encrypt ? link.Encrypt(bytes, out) : link.Decrypt(bytes, out);
        if (!s)
            return abandon(s.message(), read);
        if (!writeAll(fd, out))
            return abandon("Error " + std::to_string(errno) + " trying to write '" + target.string() + "'", read);
    }
    if (read != size)
        return abandon("Error reading '" + source.string() + "': " + std::to_string(read) + " of " +
                           std::to_string(size) + " bytes read", read);
    // A file cut inside a frame lost that frame's data: no success for it.
    if (!encrypt && link.midFrame())
        return abandon("'" + source.string() + "' ends inside a frame: " + std::to_string(link.GetFrameRest()) +
                           " bytes of it are missing",
                       read);
    if (const int err = CommitTempFile(fd, temp, target); err != 0)
        return failure("Error " + std::to_string(err) + " trying to write '" + target.string() + "'", read);

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char elapsed[64];
    std::snprintf(elapsed, sizeof elapsed, "%.3f s\n(%llu bytes)", seconds, static_cast<unsigned long long>(read));
    ConvertResult r;
    r.bytesRead = read;
    r.message = source.string() + " file\n" + (encrypt ? "ENCRYPTION" : "DECRYPTION") + " to\n" + target.string() +
                "\nwas SUCCESSFULL\n" + elapsed;
    return r;
}

} // namespace session::crypt
