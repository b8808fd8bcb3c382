// What a ZMODEM, YMODEM or XMODEM transfer tells the person watching it. The progress dialog
// is one implementation; the command-line tool and the tests have their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace transfer {

enum class MessageKind {
    Status,         // the general message line
    Error,          // counted in the file's and the transfer's error totals
    ErrorUncounted, // shown on the error line, not counted
    Note,
    Transaction, // expected times, percentages
};

class ZmodemProgress {
public:
    virtual ~ZmodemProgress() = default;

    virtual void message(MessageKind kind, std::string_view text) = 0;
    // The last frame or character sent and received.
    virtual void txLine(std::string_view text) = 0;
    virtual void rxLine(std::string_view text) = 0;
    // "ZMODEM/CRC32", "YMODEM/CRC", "XMODEM/CHK" ...
    virtual void protocol(std::string_view text) = 0;
    virtual void blockLength(unsigned length) = 0;
    // A file starts; length is kUnknownLength when the sender gave none, time in Unix seconds
    // (0 when unknown).
    virtual void newFile(std::string_view name, uint64_t length, int64_t time, unsigned number,
                         unsigned expected) = 0;
    virtual void position(uint64_t pos) = 0;
    virtual void fileDone(uint64_t finalSize) = 0;
    virtual void skipped(std::string_view name) = 0;
    virtual void finished(uint64_t bytes, bool success) = 0;

    static constexpr uint64_t kUnknownLength = 2000000000;
};

} // namespace transfer
