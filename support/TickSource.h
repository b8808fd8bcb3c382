// The clock that the library's time-outs, clocks and time-to-go estimates read: a steady
// millisecond count, replaceable so that tests can move time by hand.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>

namespace support {

class QSC_INET_API TickSource {
public:
    virtual ~TickSource() = default;
    // Milliseconds from an arbitrary, fixed origin; never goes back.
    virtual uint64_t nowMs() const = 0;
};

// Installs the source (null: the steady system clock again); returns the previous one. The
// caller keeps the source alive while it is installed.
QSC_INET_API TickSource *SetTickSource(TickSource *source);

// The current source's count: what callers pass as the start of a progress measurement.
QSC_INET_API uint64_t TickCount();

} // namespace support
