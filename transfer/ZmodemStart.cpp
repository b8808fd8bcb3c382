/*
 * Finds where a ZMODEM header begins in host output and waits for one on the line.
 * AwaitZmodemHeader gathers reads in one growing buffer and searches it after each read, so a
 * header split between two reads is still found. Bytes that can no longer belong to a header go to
 * shown at once, in arrival order.
 */
#include "transfer/ZmodemStart.h"

#include <algorithm>
#include <chrono>
#include <string_view>

namespace transfer {

namespace {

// Where a hex header of this type ("**" ZDLE "B" and the type's two digits) begins.
std::optional<size_t> findHexHeader(std::span<const uint8_t> bytes, std::string_view header)
{
    const auto at = std::search(bytes.begin(), bytes.end(), header.begin(), header.end(),
                                [](uint8_t b, char c) { return b == uint8_t(c); });
    if (at == bytes.end())
        return std::nullopt;
    return size_t(at - bytes.begin());
}

} // namespace

// The literal is split because \x18B would be read as one longer hex escape. The pattern is six
// bytes long.
std::optional<size_t> FindZmodemStart(std::span<const uint8_t> bytes) { return findHexHeader(bytes, "**\x18" "B00"); }

std::optional<size_t> FindZmodemReceiver(std::span<const uint8_t> bytes) { return findHexHeader(bytes, "**\x18" "B01"); }

std::optional<std::vector<uint8_t>> AwaitZmodemHeader(SerialLine &line, bool receiver, int timeoutMs,
                                                      const std::function<bool()> &keepGoing,
                                                      const std::function<void(std::span<const uint8_t>)> &shown)
{
    // One less than the six-byte pattern: a whole pattern would have been found already.
    constexpr size_t kHeaderStart = 5; // what of a header may end a read
    constexpr int kSliceMs = 100;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<uint8_t> seen;
    uint8_t buf[1024];
    while (std::chrono::steady_clock::now() < deadline && keepGoing()) {
        const int n = line.read(buf, sizeof buf, kSliceMs);
        if (n < 0)
            break;
        seen.insert(seen.end(), buf, buf + n);
        if (const auto at = receiver ? FindZmodemReceiver(seen) : FindZmodemStart(seen)) {
            shown(std::span(seen).first(*at));
            return std::vector<uint8_t>(seen.begin() + long(*at), seen.end());
        }
        // All but a header's possible beginning is the terminal's now.
        if (seen.size() > kHeaderStart) {
            // With 12 bytes seen and no header, 7 are shown and the last 5 stay to be joined to
            // the next read.
            shown(std::span(seen).first(seen.size() - kHeaderStart));
            seen.erase(seen.begin(), seen.end() - long(kHeaderStart));
        }
    }
    shown(seen);
    return std::nullopt;
}

} // namespace transfer
