/*
 * Runs the engine and a peer program at the two ends of a relay and gathers what both report. The
 * peer starts first, then our side runs to its end on the calling thread. Only after that is the
 * peer waited for, so its error file is complete when it is read into the log.
 */
#include "PeerRun.h"

#include "RecordingProgress.h"

#include "transfer/TtyLine.h"

namespace transfer::test {

ZmodemSettings quickSettings(int protocol, const std::string &folder)
{
    ZmodemSettings s;
    s.protocol = protocol;
    s.pcFolder = folder;
    s.receiveTimeoutMs = 1000;
    s.sendTimeoutMs = 2500;
    s.startWaitMs = 2500;
    return s;
}

PeerRun runAgainstPeer(NoiseRelay &relay, const std::vector<std::string> &peerArgs,
                       const std::string &peerFolder, const ZmodemSettings &settings,
                       const std::function<int(CZmodem &)> &ourSide,
                       std::chrono::milliseconds peerBound, std::chrono::milliseconds answerAfter)
{
    // Beside the peer's folder, so the log does not appear among the peer's files.
    const std::string peerLog = peerFolder + "/../peer.log";
    PeerProcess peer(peerArgs, relay.peerSide(), peerFolder, peerLog, relay.peerOutput());
    RecordingProgress progress;
    AcceptingHost host;
    host.answerAfter = answerAfter;
    TtyLine line(relay.ourSide());
    CZmodem engine(line, host, progress, settings);

    PeerRun run;
    const auto started = std::chrono::steady_clock::now();
    run.ours = ourSide(engine);
    const auto ended = std::chrono::steady_clock::now();
    // Covers our side only; the wait for the peer, up to peerBound more, is not counted.
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(ended - started);
    run.eotsSent = progress.eots;
    run.peer = peer.wait(peerBound);
    run.log = relay.describe() + progress.all() + readFile(peerLog);
    run.offers = host.offers;
    run.parts = host.parts;
    run.received = engine.receivedFiles();
    run.sent = progress.filesDone;
    return run;
}

} // namespace transfer::test
