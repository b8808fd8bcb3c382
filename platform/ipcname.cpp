// Encoding of shared object names.
#include "platform/ipcname.h"

#include <stdexcept>

namespace platform::detail {
namespace {

bool keepsAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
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

} // namespace platform::detail
