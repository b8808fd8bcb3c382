// Fuzz entry of the RWM executor and its carrier's frames: the host's command frames as the
// engine's collector hands them over (each one a 16-bit length, then the frame), on the link
// the first byte chooses, each followed by a look at the packet layer's answer. Whatever the
// host sends, what the work station sends back is whole answer frames: taken out of the line's
// byte stuffing, each starts with its marker, its length field covers it, it stays within the
// answer buffer, and the exclusive or of its words is 0.
#include "terminal/CRwmp.h"

#include "platform/bytes.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void mustHold(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_rwm: %s does not hold\n", what);
    std::abort();
}

struct SilentHost final : terminal::RwmpHost {
    bool EmulationSend(std::span<const uint8_t> bytes) override
    {
        sent.insert(sent.end(), bytes.begin(), bytes.end());
        return true;
    }
    terminal::RwmLink link() const override { return linkKind; }
    uint64_t tickMs() const override { return ++ticks * 7; }
    void SleepMs(uint32_t) override {}
    void DelayPumping(uint32_t) override {}
    int32_t OpenChild(std::span<const uint8_t, 16>) override { return 0; }
    void KillChildren() override {}
    int SelectChild(int32_t, int) override { return 0; }
    int ShowChildUpdated(int32_t, int) override { return 0; }
    int RefreshWnd(int32_t) override { return 0; }
    int MoveChild(int32_t, int, int) override { return 0; }
    int HideChild(int32_t) override { return 0; }
    bool IsRegistered(int32_t window) const override { return window == 1; }
    std::optional<terminal::RwmScreen> OutputScreen() const override { return terminal::RwmScreen{80, 25, 1, 300, 2}; }
    bool TransferProgress(unsigned percent) override
    {
        mustHold(percent <= 100, "the transfer's progress stays within 100 per cent");
        return true;
    }
    void DisconnectSession() override {}

    terminal::RwmLink linkKind = terminal::RwmLink::Network;
    mutable uint64_t ticks = 0;
    std::vector<uint8_t> sent;
};

// The answer frames of the bytes sent, out of the serial lines' stuffing.
void checkAnswers(const std::vector<uint8_t> &sent, terminal::RwmLink link)
{
    std::vector<uint8_t> plain;
    for (size_t i = 0; i < sent.size(); ++i) {
        if (terminal::IsSerial(link) && sent[i] == 0x1B) {
            mustHold(i + 1 < sent.size() && (sent[i + 1] & 0x80), "an escape is followed by its byte");
            plain.push_back(uint8_t(sent[++i] & 0x7F));
        } else {
            plain.push_back(sent[i]);
        }
    }
    for (size_t at = 0; at < plain.size();) {
        mustHold(plain.size() - at >= terminal::kRwmHeader && plain[at] == 0xEE, "an answer starts with its header");
        const size_t length = platform::loadLe16(&plain[at + 8]);
        mustHold(length >= terminal::kRwmHeader && length <= terminal::kRwmAnswerBuffer && at + length <= plain.size(),
                 "an answer's length covers it");
        mustHold(terminal::RwmCheckWord(std::span(plain).subspan(at, length)) == 0, "an answer's check word is right");
        at += length;
    }
}

// A data buffer the executor may make is cut to 1 MiB: zeroing up to 64 MiB for an input
// would slow the entry down and read nothing more. A size past the limit stays as it is.
void keepBufferSmall(std::vector<uint8_t> &frame)
{
    constexpr size_t kSizeAt = terminal::kRwmHeader;
    if (frame.size() < kSizeAt + 4 || platform::loadLe16(&frame[6]) != terminal::rwmGETBUF)
        return;
    const uint32_t size = platform::loadLe32(&frame[kSizeAt]);
    if (size <= terminal::CRwmp::kDataBufferMax)
        platform::storeLe32(&frame[kSizeAt], size % (1u << 20));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    SilentHost host;
    host.linkKind = terminal::RwmLink(data[0] % 4);
    terminal::CRwmp rwm(host);
    uint8_t packet[terminal::CRwmp::kPacketMax];
    std::vector<uint8_t> frame;
    for (size_t at = 1; at + 2 <= size;) {
        const size_t length = std::min<size_t>(platform::loadLe16(data + at), size - at - 2);
        frame.assign(data + at + 2, data + at + 2 + length);
        keepBufferSmall(frame);
        rwm.Execute(frame);
        std::span<const uint8_t> buffer;
        if (rwm.GetAnswerPacket({}, &buffer) > 0)
            rwm.GetAnswerPacket(packet, &buffer);
        at += 2 + length;
    }
    checkAnswers(host.sent, host.linkKind);
    return 0;
}
