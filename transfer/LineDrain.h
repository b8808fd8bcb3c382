// What a sender still has on the way when a transfer breaks off: read and dropped until the
// line falls quiet, so that the terminal that reads the line next shows none of it.
#pragma once

#include "transfer/SerialLine.h"

#include <functional>

namespace transfer {

// Reads the line until nothing came for quietMs, at most for maxMs in all (a sender that never
// stops); pump runs between the reads and stops the drain when it says so. The bytes dropped.
size_t DrainLine(SerialLine &line, int quietMs, int maxMs, const std::function<bool()> &pump);

} // namespace transfer
