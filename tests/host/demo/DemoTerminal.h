// One terminal session of the demo host: the host program's login, its prompt and the demo
// commands ("help", "attr", "lines", "logout"). Typed bytes go in, and what the host writes
// back comes out as a Wyse 99GT stream; typed characters are echoed except the password's.
#pragma once

#include <string>
#include <string_view>

namespace demohost {

class DemoTerminal {
public:
    // Longest account, password or command taken; further characters are ignored.
    static constexpr size_t kMaxInput = 64;

    DemoTerminal(std::string hostName, std::string account, std::string password);

    // The screen a new connection starts with.
    std::string Greeting() const;
    // What the host writes for the typed bytes.
    std::string Receive(std::string_view typed);
    // A line the host shows above its prompt (a mouse report the work station sent), the line
    // being typed kept; nothing before the login.
    std::string ShowLine(std::string_view text) const;
    bool loggedIn() const { return m_state == State::Command; }
    // The screen written for the last line entered: "password", "welcome", "refused", "prompt",
    // the command's name, "banner" after a logout, "answer" for the code the work station typed
    // after a program it ran for the host, or "unknown".
    const std::string &lastScreen() const { return m_screen; }
    unsigned linesEntered() const { return m_linesEntered; }

private:
    enum class State { Account, Password, Command };
    std::string lineEntered();
    std::string runCommand(const std::string &command);

    std::string m_hostName, m_account, m_password;
    State m_state = State::Account;
    std::string m_line, m_typedAccount, m_screen;
    bool m_lastWasCr = false;
    unsigned m_linesEntered = 0;
    // A program runs on the work station: the next line is its answer, not a command.
    bool m_answerPending = false;
};

} // namespace demohost
