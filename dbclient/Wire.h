// The server protocol's layouts: the 161-byte request header, the stream blocks and the UDP
// datagrams, plus exact socket reads and writes within the wait limit. A short read is never
// taken for a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qdb {

constexpr size_t kHeaderSize = 161;
constexpr char kIdStr[] = "QDBServer"; // sent as its nine characters, no zero
constexpr size_t kIdLength = 9;
constexpr size_t kMaxArgs = 16;

// Offsets of the header fields.
namespace hdr {
constexpr size_t kCommand = 9, kClientType = 11, kOption1 = 13, kDateOpt = 14, kOption3 = 15,
                 kFunId = 16, kArgNum = 20, kArgLen = 21, kArgOffset = 85, kLenIo = 149,
                 kUserId = 153, kRetVal = 157;
}

// Command word: request class in the low bits, what follows the packet in the high bits.
constexpr uint16_t kClassDatabase = 0x0001;
constexpr uint16_t kClassSql = 0x0002;
constexpr uint16_t kUploadsFile = 0x4000;
constexpr uint16_t kDownloadsFile = 0x2000;
constexpr uint16_t kSqlResults = 0x1000;
constexpr uint16_t kReturnOnly = 0x8000;

constexpr uint16_t kQuery = kClassDatabase;                   // output arguments come back
constexpr uint16_t kChange = kReturnOnly | kClassDatabase;    // only the return value comes back
constexpr uint16_t kExport = kReturnOnly | kDownloadsFile | kClassDatabase;
constexpr uint16_t kImport = kReturnOnly | kUploadsFile | kDownloadsFile | kClassDatabase;
constexpr uint16_t kSqlScript = kReturnOnly | kUploadsFile | kSqlResults | kClassSql;

// The 64-byte block that starts an upload or download: byte 16 is 16, the size at 24.
constexpr size_t kFileBlockSize = 64;
constexpr size_t kFileBlockMarker = 16, kFileBlockSizeAt = 24;
constexpr size_t kFilePiece = 16384;
constexpr size_t kSqlPiece = 3072;
constexpr uint8_t kSqlEndMarker[2] = {0x03, 0x04};

// UDP datagrams of probe, discovery and stop.
constexpr size_t kDatagramSize = 6;
constexpr uint16_t kKindDiscovery = 16, kKindStop = 32, kKindProbe = 48;
constexpr size_t kReplyBuffer = 1030;
constexpr size_t kReplyNameAt = 38, kReplyNumbersAt = 152, kReplyMinSize = 158;
constexpr uint16_t kDefaultPort = 2500;
constexpr int kUdpWaitMs = 2000;

enum class IoStatus { Ok, Closed, Error };

struct IoResult {
    IoStatus status;
    size_t done; // bytes moved before the end
    int error;   // errno for Error
};

// How long one wait of an exchange may last: the connect, or a stretch in which no byte moves
// either way. A server that stops answering then fails the call instead of holding it.
constexpr int32_t kDefaultWaitMs = 30000;
int32_t waitLimitMs();
// Returns the previous limit; a limit of 0 or less brings the default back.
int32_t setWaitLimitMs(int32_t milliseconds);

// Connects within the wait limit; a connect that cannot finish in time is ETIMEDOUT.
IoResult connectWithin(int fd, const void *address, unsigned addressLength);
// Sends every byte; never raises SIGPIPE in the calling program.
IoResult sendAll(int fd, std::span<const uint8_t> data);
// Receives exactly data.size() bytes, however the peer's writes were cut.
IoResult recvExact(int fd, std::span<uint8_t> data);

} // namespace qdb
