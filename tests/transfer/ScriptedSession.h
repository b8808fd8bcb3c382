// A scripted peer on one end of a pty and the engine on the other, run on a thread of its own:
// the cases play the peer's part step by step from the protocol's description.
#pragma once

#include "LineFixture.h"
#include "RecordingProgress.h"
#include "ScriptedPeer.h"

#include "transfer/CZmodem.h"
#include "transfer/TtyLine.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace transfer::test {

constexpr int kWait = 3000;

class ScriptedSession : public ::testing::Test {
protected:
    ScriptedSession() : folder(freshFolder("received")), peer(pty.master) {}

    void SetUp() override
    {
        settings.pcFolder = folder;
        settings.receiveTimeoutMs = 1000;
        settings.sendTimeoutMs = 1000;
        settings.startWaitMs = 1000;
    }

    std::future<int> receiving()
    {
        return std::async(std::launch::async, [this] {
            TtyLine line(pty.slave);
            CZmodem engine(line, host, progress, settings);
            return engine.receive();
        });
    }
    std::future<int> sending(std::vector<std::string> paths)
    {
        return std::async(std::launch::async, [this, paths] {
            TtyLine line(pty.slave);
            CZmodem engine(line, host, progress, settings);
            return engine.send(paths);
        });
    }

    // The sender's end of a batch: ZFIN answered by ZFIN, then "OO".
    void finishAsSender()
    {
        peer.hexHeader(zm::ZFIN, 0u);
        EXPECT_EQ(peer.readHeader(kWait).type, zm::ZFIN);
        peer.raw("OO");
    }
    // A ZFILE offer with CRC-32 and its information subpacket.
    void offer(const std::string &info, uint8_t conversion = zm::ZCBIN)
    {
        peer.binHeader32(zm::ZFILE, {0, 0, 0, conversion});
        peer.subpacket(info, 'k', true);
    }

    PtyPair pty;
    std::string folder;
    ScriptedPeer peer;
    ZmodemSettings settings;
    RecordingProgress progress;
    AcceptingHost host;
};

} // namespace transfer::test
