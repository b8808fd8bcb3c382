// The demo host's reading of what the work station sends while the host's windows are open:
// the window manager's answer frames go, the keys stay, wherever a read cuts a frame.
#include "DemoHostCommands.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An answer frame of 14 bytes: marker 0xEE, number, check word, code, options, result, length 14,
// four data bytes (one of them 0xEE, as a screen size may carry).
const std::string kAnswer{"\xEE\x01\x12\x34\x10\x00\x00\x00\x0E\x00\x50\x00\xEE\x00", 14};
const std::string kKeys{"\x1E\x9E\x30\xB0"}; // A and B pressed and released

TEST(WindowAnswers, FramesGoAndKeysStayWhereverAReadCutsThem)
{
    const std::string wire = kKeys.substr(0, 2) + kAnswer + kAnswer + kKeys.substr(2);
    for (size_t cut = 0; cut <= wire.size(); ++cut) {
        demohost::WindowAnswers answers;
        // Two statements: the operands of + may be evaluated in either order.
        std::string typed = answers.Drop(wire.substr(0, cut));
        typed += answers.Drop(wire.substr(cut));
        EXPECT_EQ(typed, kKeys) << "cut at " << cut;
    }
}

} // namespace
