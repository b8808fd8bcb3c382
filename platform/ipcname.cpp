// Encoding of shared object names and the scope of the runtime folder.
#include "platform/ipcname.h"

#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <sys/random.h>
#include <unistd.h>

namespace platform::detail {
namespace {

bool keepsAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

constexpr size_t kScopeDigits = 16;

bool isScope(const std::string &text)
{
    return text.size() == kScopeDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string readScope(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    return text;
}

std::string randomScope()
{
    uint8_t bytes[kScopeDigits / 2];
    for (size_t got = 0; got < sizeof bytes;) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno != EINTR)
            throw std::runtime_error(std::string("no random bytes for the shared objects' names: ") +
                                     std::strerror(errno));
        got += n > 0 ? size_t(n) : 0;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// The scope of the runtime folder: made once, at random, and kept in the folder, which only
// this user can read, so that the user's processes share it and nobody else can guess it.
// It is written whole under another name and linked into place, so a reader never sees half.
std::string folderScope(const std::filesystem::path &folder)
{
    const std::filesystem::path file = folder / "ipc-scope";
    if (std::string scope = readScope(file); isScope(scope))
        return scope;
    const std::filesystem::path fresh = paths::makePrivateTempFile("ipc-scope.");
    std::ofstream(fresh) << randomScope() << "\n";
    if (::link(fresh.c_str(), file.c_str()) != 0 && errno == EEXIST && !isScope(readScope(file))) {
        // A broken file of an earlier run: replaced.
        std::filesystem::rename(fresh, file);
    }
    std::filesystem::remove(fresh);
    std::string scope = readScope(file);
    if (!isScope(scope))
        throw std::runtime_error("the shared objects' scope cannot be kept in " + folder.string());
    return scope;
}

} // namespace

std::string encodeIpcName(std::string_view name)
{
    if (name.empty())
        throw std::invalid_argument("a shared object needs a name");
    if (name.size() > kMaxIpcNameLength)
        throw std::invalid_argument("shared object name \"" + std::string(name) + "\" is longer than " +
                                    std::to_string(kMaxIpcNameLength) + " bytes");
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if (keepsAsIs(c)) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string ipcScope()
{
    static std::once_flag once;
    static std::string scope;
    std::call_once(once, [] { scope = folderScope(paths::runtimeDir()); });
    return scope;
}

} // namespace platform::detail
