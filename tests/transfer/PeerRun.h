// One run of the engine against an lrzsz peer over a relay, with what both sides reported.
#pragma once

#include "LineFixture.h"

#include "transfer/CZmodem.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace transfer::test {

struct PeerRun {
    int ours = 0;
    int peer = 0; // its exit status, -1 when it had to be killed
    std::chrono::milliseconds took{};
    unsigned eotsSent = 0;
    std::string log; // relay counts, our messages, the peer's standard error
    std::vector<IncomingOffer> offers;
    std::vector<LeftoverPart> parts;
    std::vector<std::string> received;
    unsigned sent = 0;
};

// Short waits that keep a run against lrzsz bounded.
ZmodemSettings quickSettings(int protocol, const std::string &folder);

PeerRun runAgainstPeer(NoiseRelay &relay, const std::vector<std::string> &peerArgs,
                       const std::string &peerFolder, const ZmodemSettings &settings,
                       const std::function<int(CZmodem &)> &ourSide,
                       std::chrono::milliseconds peerBound, std::chrono::milliseconds answerAfter = {});

} // namespace transfer::test
