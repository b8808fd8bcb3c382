// What a transfer wrote, read by a host's keyboard (the demo host's set-1 decoder, written from
// the published table): after the releases the line sends, no key is held, so the next letter
// the user types reaches the host as itself.
#include "ScanCodeDecoder.h"

#include "transfer/KeyWatchedLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace transfer::test {
namespace {

class RecordingLine final : public SerialLine {
public:
    int read(uint8_t *, size_t, int) override { return 0; }
    bool write(std::span<const uint8_t> data, int, const std::function<bool()> &) override
    {
        written.append(data.begin(), data.end());
        return true;
    }
    void purge() override {}
    uint32_t speed() const override { return 0; }
    std::string written;
};

struct Written {
    const char *name;
    std::string bytes;
    bool leavesKeys; // some key is down after them
};

TEST(KeyWatchedLine, NoKeyStaysHeldAfterWhatATransferWrote)
{
    const std::vector<Written> cases = {
        // '*' is Left Shift down, '6' Right Shift, '8' Left Alt; the hex header of a ZRPOS.
        {"hex header", "**\x18" "B0900000000a87c\r\x8a\x11", true},
        {"shift digits", "68", true},
        {"right Alt and Ctrl", "\xe0\x38\xe0\x1d", true},
        {"pressed and let go", "\x1d\x2a\x9d\xaa", false},
        {"Pause", "\xe1\x1d\x45\xe1\x9d\xc5", false},
        {"no key", std::string(5, '\0'), false},
    };
    for (const Written &c : cases) {
        RecordingLine raw;
        KeyWatchedLine line(raw);
        ASSERT_TRUE(line.write({reinterpret_cast<const uint8_t *>(c.bytes.data()), c.bytes.size()}, 100, {}));
        EXPECT_EQ(!line.heldKeyReleases().empty(), c.leavesKeys) << c.name;
        ASSERT_TRUE(line.releaseHeldKeys(100));
        EXPECT_TRUE(line.heldKeyReleases().empty()) << c.name;
        demohost::ScanCodeDecoder host;
        host.Decode(raw.written);
        EXPECT_EQ(host.Decode("\x1e\x9e"), "a") << c.name << ": a key is still held";
    }
}

} // namespace
} // namespace transfer::test
