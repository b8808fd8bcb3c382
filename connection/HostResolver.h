// Host names to addresses while the program stays responsive, and the local machine's own
// host entry (its name and IPv4 addresses). The resolver waits at most two minutes and stops
// early when the user cancels; the look-up runs on a worker thread that is left to finish on
// its own when the wait gives up.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace connection {

struct HostEntry {
    std::string name;
    std::vector<uint32_t> addresses; // network byte order, in the order the system gives them
};

class HostResolver {
public:
    static constexpr uint32_t kTimeoutSeconds = 120;

    // The IPv4 addresses of a name (a dotted address text resolves to itself); none on failure,
    // time-out or cancel. Waits pump messages and watch packetcanceled. A failed look-up leaves
    // the system's getaddrinfo code in error (0 after a time-out or cancel).
    static std::optional<HostEntry> ResolveHostName(const std::string &name, uint32_t timeoutSeconds = kTimeoutSeconds,
                                                    int *error = nullptr);

    // The local host's name with the IPv4 addresses of its interfaces that are up: the others
    // first, loopback last. None when the name or the addresses cannot be had.
    static std::optional<HostEntry> GetLocalHostEntry();

    // What one look-up gave: its addresses, or the getaddrinfo code of its failure.
    struct Answer {
        Answer(std::vector<uint32_t> found = {}, int code = 0) : addresses(std::move(found)), error(code) {}
        std::vector<uint32_t> addresses;
        int error;
    };
    // The look-up the worker runs (the system's by default; a test gives one that waits as a
    // slow name server would). None restores the system's.
    using Lookup = std::function<Answer(const std::string &name)>;
    static void setLookup(Lookup lookup);
};

// The dotted text of an address in network order, and back (none for a text that is not one).
std::string addressText(uint32_t networkOrder);
std::optional<uint32_t> parseAddress(const std::string &text);
// A text of four dotted decimal numbers.
bool IsIPAddress(const std::string &text);

} // namespace connection
