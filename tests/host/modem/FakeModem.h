// The fake modem (fakemodem.py) for C++ tests: started on a pty under the test's data folder,
// ready once it says so, ended (with its socat) when the object goes.
#pragma once

#include "tests/common/testprocess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvextest {

class FakeModem {
public:
    // `options` go to the modem as they stand ("--number", "555=busy", "--bridge", ...).
    explicit FakeModem(std::vector<std::string> options = {}, const std::string &name = "modem")
    {
        // A name of its own each time: the pty link of a modem that just ended is not ours.
        static int started = 0;
        const std::string link = name + std::to_string(++started);
        const char *base = std::getenv("XDG_DATA_HOME");
        const std::filesystem::path folder = std::filesystem::path(base ? base : "/tmp") / "modems";
        std::filesystem::create_directories(folder);
        m_tty = (folder / link).string();
        m_log = (folder / (link + ".log")).string();
        std::filesystem::remove(m_tty);
        std::filesystem::remove(m_log);
        std::vector<std::string> argv{"timeout", "120", "python3",
                                      std::string(ORVEXWS_SOURCE_DIR) + "/tests/host/modem/fakemodem.py",
                                      "--link", m_tty, "--log", m_log};
        argv.insert(argv.end(), options.begin(), options.end());
        // SIGTERM reaches the modem through timeout, and the modem ends its socat.
        m_process = std::make_unique<TestProcess>(argv, TestProcess::Output::Piped, SIGTERM);
        // Generous: a loaded machine starts Python slowly.
        const auto line = m_process->readLine(std::chrono::seconds(30));
        if (!line || line->rfind("ready", 0) != 0)
            throw std::runtime_error("the fake modem did not start");
    }

    const std::string &tty() const { return m_tty; }
    // The command lines the modem executed so far, one a line ("+++" for a taken escape).
    std::string log() const
    {
        std::ifstream in(m_log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    TestProcess &process() { return *m_process; }

private:
    std::string m_tty, m_log;
    std::unique_ptr<TestProcess> m_process;
};

} // namespace orvextest
