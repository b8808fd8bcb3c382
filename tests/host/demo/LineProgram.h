// A program the demo host runs on its session's line, as a host's shell runs "sz": the program
// reads and writes a raw pty, what it writes goes to the work station, and what the work
// station sends meanwhile goes to it unread by the host's keyboard.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace demohost {

class LineProgram {
public:
    // output: each block the program writes (on a thread of the program's own); ended: once
    // it has exited, with its exit status (-1 when it could not start or was killed).
    LineProgram(const std::vector<std::string> &argv, std::function<void(const std::string &)> output,
                std::function<void(int)> ended);
    ~LineProgram();
    LineProgram(const LineProgram &) = delete;
    LineProgram &operator=(const LineProgram &) = delete;

    void input(const std::string &bytes);
    bool running() const { return m_running; }

private:
    void serve();

    int m_master = -1;
    pid_t m_pid = -1;
    std::function<void(const std::string &)> m_output;
    std::function<void(int)> m_ended;
    volatile bool m_running = false;
    std::thread m_reader;
};

} // namespace demohost
