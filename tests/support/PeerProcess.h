// The folder's peer program (INSTANCE_PEER) as a child process with a pipe on its stdin and
// stdout; it ends by itself when its input closes.
#pragma once

#include "tests/common/testprocess.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

class PeerProcess : public orvextest::TestProcess {
public:
    explicit PeerProcess(std::vector<std::string> args) : TestProcess(withPeer(std::move(args)), Output::Piped, 0) {}

    // The peer's next line of output without its line end; empty when none comes.
    std::string readLine() { return TestProcess::readLine(std::chrono::seconds(30)).value_or(""); }
    void sendLine(const std::string &line) { writeLine(line); }
    // Closes the peer's stdin and waits for it; its exit code.
    int stop() { return end(); }
    void kill()
    {
        signal(SIGKILL);
        end();
    }

private:
    static std::vector<std::string> withPeer(std::vector<std::string> args)
    {
        std::vector<std::string> argv{INSTANCE_PEER};
        std::move(args.begin(), args.end(), std::back_inserter(argv));
        return argv;
    }
};
