// Where a host program's ZMODEM begins in what the host writes: the first header of a sender
// (ZRQINIT) or of a receiver (ZRINIT), and the wait for it after a command line was typed, while
// the host's echo of the command and its prompt go to the terminal.
#pragma once

#include "transfer/SerialLine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace transfer {

// Where the sender's first header ("**" ZDLE "B00") begins in a block of host data.
std::optional<size_t> FindZmodemStart(std::span<const uint8_t> bytes);
// Where a receiver's invitation ("**" ZDLE "B01") begins.
std::optional<size_t> FindZmodemReceiver(std::span<const uint8_t> bytes);

// Reads the line until the header of a receiver (or of a sender) arrives, for at most
// timeoutMs; keepGoing is asked between reads. What came before the header goes to shown; the
// header and what followed it are returned. None when the time ran out, the line was lost or
// keepGoing said stop: then all that came went to shown.
std::optional<std::vector<uint8_t>> AwaitZmodemHeader(SerialLine &line, bool receiver, int timeoutMs,
                                                      const std::function<bool()> &keepGoing,
                                                      const std::function<void(std::span<const uint8_t>)> &shown);

} // namespace transfer
