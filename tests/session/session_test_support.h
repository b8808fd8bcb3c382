// What the session wire's tests share: the test shell (TestShell.h) and a fixture with a
// started socket layer, a UDP service socket and the test host.
#pragma once

#include "SessionTestHost.h"
#include "TestShell.h"

#include "session/CPacket.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace sessiontest {

// The local port a socket is bound to (0 when it is not), read from the kernel.
uint16_t boundPort(int socket);

class WireTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A profile that points at the test host.
    session::PacketProfile profile(bool tcp = false) const;
    // Lets the message queue and the host catch up.
    void settle(int ms = 20);
    // A UDP service socket on loopback from the socket layer, and its close.
    void openServiceSocket();
    void closeServiceSocket();

    TestShell shell;
    std::unique_ptr<SessionTestHost> host;
};

} // namespace sessiontest
