// Connection texts typed by the user or given as a start-up argument: an optional account and
// password before an at sign, a host and an optional port after it, or a serial port name such
// as "COM1"; and dotted addresses told apart from host names. The connect dialog and the
// application shell both read them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace connection {

struct CHostTarget {
    std::string user, password, host, address;
    uint16_t port = 0;
    uint16_t comPort = 0; // nonzero for a serial port name
};

// The address of a dotted address text in network byte order, or kNoAddress when the text
// holds other characters than digits, '.' and ':' or is no address.
inline constexpr uint32_t kNoAddress = 0xFFFFFFFF;
uint32_t ParseIPAddress(std::string_view text);

// Resolves a host name to its dotted address; none when it cannot.
using HostNameResolver = std::function<std::optional<std::string>(const std::string &name)>;

// The resolver's first address of a name, without a window (HostResolver's wait).
std::optional<std::string> ResolveToAddressText(const std::string &name);

// False for an empty text, an empty host part, or a name that should be resolved and cannot.
// Without a port in the text the port is defaultPort; with resolve set a host name is resolved
// (by default through ResolveToAddressText).
bool ParseHostSpec(std::string_view text, CHostTarget &out, bool resolve, uint16_t defaultPort,
                   const HostNameResolver &resolver = {});

} // namespace connection
