// Fuzz entry of the DWM packet reader: whatever the host sends, in whatever pieces, every answer
// is one whole packet whose length field names its own size, never shorter than a header and
// never over the packet limit.
#include "remotegui/CDwm.h"
#include "remotegui/HostWindows.h"

#include <cstdio>
#include <cstdlib>

#include "platform/bytes.h"
#include "tests/remotegui/FakeStation.h"

namespace {

// Aborting, rather than returning a failure, is what makes libFuzzer report the input as a crash.
void mustHold(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_dwm: %s does not hold\n", what);
    std::abort();
}

// Carries nothing inwards: no bytes are ever available, because the entry hands its input straight
// to AssembleCmd. Only the outgoing direction matters, where Send checks each answer.
struct CheckingLink final : remotegui::DwmLink {
    long Available(bool &error) override
    {
        error = false;
        return 0;
    }
    long Receive(uint8_t *, size_t) override { return -1; }
    long Send(std::span<const uint8_t> bytes) override
    {
        // Checked first, so that the length field at offset 4 is read from a packet that has a
        // header.
        mustHold(bytes.size() >= remotegui::kDwmHeaderSize, "an answer holds a header");
        mustHold(platform::loadLe32(bytes.data() + 4) == bytes.size(), "an answer's length is its size");
        mustHold(bytes.size() <= remotegui::kMaxPacketLength, "an answer stays under the limit");
        // Reports the whole packet as sent, so there is never a partial send.
        return long(bytes.size());
    }
    void Close() override {}
};

// Answers every question at once with a fixed or default reply, so a run needs no user and depends
// on the input alone.
struct QuietHost final : remotegui::DwmHost {
    // Only the route option can be on, and only when the input asks for it; a query for other bits
    // gets false.
    bool IsOptionOn(uint32_t bits) const override { return (bits & remotegui::kOptRouteToView) != 0 && route; }
    bool HasTerminalView() const override { return true; }
    int32_t RunViewCommand(uint16_t, std::span<uint8_t>) override { return 0xFFFF; }
    void EmulationSend(std::span<const uint8_t>) override {}
    uint32_t RemoteGuiOptions() const override { return remotegui::kDwmShowErrors | remotegui::kDwmShowWarnings; }
    remotegui::ReportAnswer ShowReport(remotegui::DwmReport, const std::string &, bool) override
    {
        return remotegui::ReportAnswer::Ok;
    }
    bool AskYesNo(const std::string &, bool yesDefault) override { return yesDefault; }
    void Disconnect() override {}
    bool TraceOn() const override { return true; }
    void Trace(std::string_view) override {}
    // Does nothing because the CDwm is a local of the entry, destroyed when that returns; deleting
    // it here would destroy it twice.
    void PostDelete(remotegui::CDwm &) override {}
    remotegui::HostWindows &Windows() override { return windows; }
    remotegui::NoHostWindows windows;
    void PostSocketNotice(int) override {}
    remotegui::WorkStation &Station() override { return station; }
    remotegui::HostFileTransfer *FileTransfer() override { return nullptr; }
    bool route = false;
    remotegui::test::FakeStation station;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // Host and media are declared before the CDwm that is given them, so they outlive it.
    QuietHost host;
    host.route = data[0] & 0x80;
    // The low seven bits give pieces of 1 to 128 bytes, never 0, so the loop below always
    // advances. With a first byte of 0x83 routing is on and pieces are 4 bytes: a 12-byte input
    // arrives as 4, 4 and 2.
    const size_t chunk = (data[0] & 0x7F) + 1;
    remotegui::NoMediaCommands media;
    remotegui::CDwm dwm(host, media, std::make_unique<CheckingLink>(), data[1] & 1);
    for (size_t at = 2; at < size; at += chunk)
        dwm.AssembleCmd(std::min(chunk, size - at), data + at);
    return 0;
}
