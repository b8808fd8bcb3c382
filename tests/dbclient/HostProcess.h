// The test server in a process of its own, with the sample content.
#pragma once

#include "tests/common/testprocess.h"

#include <string>

namespace qdbtest {

using orvextest::TestProcess;

class HostProcess : public TestProcess {
public:
    HostProcess() : TestProcess({QDB_TEST_HOST})
    {
        if (auto line = readLine(std::chrono::seconds(10)))
            m_port = std::stoi(*line);
    }
    // A server a test stopped (SIGSTOP) must run again to take its end signal.
    ~HostProcess() { signal(SIGCONT); }
    int port() const { return m_port; }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    int m_port = 0;
};

} // namespace qdbtest
