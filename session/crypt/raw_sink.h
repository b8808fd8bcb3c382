// Where a link's bytes go: the socket layer (plain or paced send) plugs in here, and tests
// put a recorder in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace session::crypt {

struct SinkResult {
    size_t written = 0; // bytes taken, possibly fewer than offered (the rest would block)
    int error = 0;      // errno of a failed write; the link is then broken
};

class RawSink {
public:
    virtual ~RawSink() = default;
    // sendOption is handed on to a paced sender and ignored by a plain one.
    virtual SinkResult write(std::span<const uint8_t> bytes, int sendOption) = 0;
};

} // namespace session::crypt
