// Diagnostic raw TCP tests between two work stations and against a host's server test
// service: a file received on one PC from another (its 32-bit size, then its bytes), a file
// sent, and typed lines sent to the server after its acknowledgement. The receiver listens
// only on the address the user chose, shows the sender and takes it only when the user agrees,
// refuses sizes above a cap, and every wait has an end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace transfer {

inline constexpr uint16_t kFileTestPort = 4000, kServerTestPort = 4001;
inline constexpr uint32_t kSocketBufferSize = 65536;
// The receiver keeps at most this much in memory and writes whenever less than a read's
// worth of room remains.
inline constexpr size_t kRxBufferMax = 1u << 20;
// A test file larger than this is refused: the size comes from whoever connected.
inline constexpr uint32_t kTestFileMax = 1u << 30;
inline constexpr char kServerTestService[] = "#SERVICE=SERVER_TEST";
inline constexpr uint8_t kAck = 0x06;
// The debug mode's questions that take the disk out of a test, to measure the line alone.
inline constexpr char kWriteToDiskQuestion[] = "Write File to Disk ?", kReadFromDiskQuestion[] = "Read File from Disk ?";

class NetTestUser {
public:
    virtual ~NetTestUser() = default;
    // Lets events run; true when the user canceled.
    virtual bool pumpAndCheckCancel() = 0;
    // Line 0 is the step, line 1 the addresses.
    virtual void showLine(int line, const std::string &text) = 0;
    virtual void showProgress(uint64_t done, uint64_t total) = 0;
    // Whether to take the sender that connected.
    virtual bool acceptPeer(const std::string &peer) = 0;
    // The next line for the server test; false ends the typing.
    virtual bool nextLine(std::string *text) = 0;
    // Asked once before the data with one of the disk questions: false receives without
    // writing the file, or sends the buffer's contents without reading it.
    virtual bool useDisk(const std::string &question) = 0;
};

// One read of the receive test, kept for its debug histogram.
struct RxSample {
    uint64_t ms = 0;       // since the data began
    uint32_t bytes = 0;    // of this read
    uint64_t received = 0; // all so far
    uint64_t bps = 0;      // the rate so far
    uint32_t fill = 0;     // of the buffer after the read
    uint32_t nextRead = 0; // the most the next read takes
    bool flushed = false;  // the buffer went to the file after this read
};
inline constexpr size_t kMaxRxSamples = 2000;

struct NetTestResult {
    bool ok = false;
    uint64_t bytes = 0, expected = 0;
    std::string summary; // what the user is shown at the end
    std::vector<RxSample> samples; // the first reads, when they were asked for
};

struct NetTestTimeouts {
    unsigned acceptMs = 120000; // waiting for a sender
    unsigned idleMs = 10000;    // a connection that brings or takes nothing for this long
    unsigned connectMs = 10000;
};

// Listens on the address (a numeric IPv4 address of this machine) and receives one file;
// with keepSamples the first kMaxRxSamples reads are kept.
NetTestResult FileRxTest(const std::string &targetPath, const std::string &listenAddress, NetTestUser &user,
                         uint16_t port = kFileTestPort, NetTestTimeouts timeouts = {}, bool keepSamples = false);
// The receive test's histogram: the summary, a rule, then a line per kept read; a read that
// came more than 99 ms after the one before is marked, and a blank line follows each write of
// the buffer to the file.
std::string RxHistogram(const NetTestResult &result);
// Sends the file to the receiver at the address.
NetTestResult FileTxTest(const std::string &sourcePath, const std::string &receiverAddress, NetTestUser &user,
                         uint16_t port = kFileTestPort, NetTestTimeouts timeouts = {});
// Greets the server's test service and sends the user's lines, each ended by CR.
NetTestResult ServerTest(const std::string &serverAddress, NetTestUser &user, uint16_t port = kServerTestPort,
                         NetTestTimeouts timeouts = {});

// Requests the buffer size and reads back what was granted; false with the error text.
bool SetSocketBufferSize(int socket, int option, uint32_t &size, std::string *note);

} // namespace transfer
