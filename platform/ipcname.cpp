// Encoding of shared object names and the scope of the runtime folder.
#include "platform/ipcname.h"

#include "platform/paths.h"

#include <cstdint>
#include <stdexcept>

namespace platform::detail {
namespace {

bool keepsAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// FNV-1a: a stable spread of the folder path; it only has to keep folders apart, not hide them.
uint64_t fnv1a(std::string_view s)
{
    uint64_t h = 0xcbf29ce484222325u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3u;
    }
    return h;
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
    uint64_t h = fnv1a(paths::runtimeDir().string());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4)
        out[size_t(i)] = kHex[h & 15];
    return out;
}

} // namespace platform::detail
