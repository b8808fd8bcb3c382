// One terminal session of the demo host; see DemoTerminal.h.
#include "DemoTerminal.h"

#include "DemoHostCommands.h"
#include "DemoScreens.h"

#include <algorithm>
#include <cctype>

namespace demohost {

namespace {

constexpr char CR = 0x0D, LF = 0x0A, BS = 0x08, DEL = 0x7F;

// Only spaces are trimmed: " HELP " becomes "help", and a line of blanks becomes empty, which
// runCommand answers with the prompt alone.
std::string lowerTrimmed(std::string_view s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    std::string out(s.substr(b, s.find_last_not_of(' ') - b + 1));
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Giving both ends makes the lengths count too, so "dem" does not match "DEMO".
bool equalsNoCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

} // namespace

DemoTerminal::DemoTerminal(std::string hostName, std::string account, std::string password)
    : m_hostName(std::move(hostName)), m_account(std::move(account)), m_password(std::move(password))
{
}

std::string DemoTerminal::Greeting() const { return BannerScreen(m_hostName) + LoginPrompt(); }

std::string DemoTerminal::Receive(std::string_view typed)
{
    // Echo and screens are gathered in typing order, so one read may carry several lines, each
    // handled in the state the line before it left.
    std::string out;
    for (const char c : typed) {
        // Enter may come as CR, LF or CR LF: one line either way.
        const bool afterCr = m_lastWasCr;
        // Kept in a member, so a CR that ends one call and the LF that opens the next still enter
        // a single line.
        m_lastWasCr = c == CR;
        if (c == LF && afterCr)
            continue;
        if (c == CR || c == LF) {
            out += lineEntered();
        } else if (c == BS || c == DEL) {
            // With nothing typed, nothing is sent back; otherwise a backspace would eat into the
            // prompt.
            if (!m_line.empty()) {
                m_line.pop_back();
                if (m_state != State::Password)
                    out += Wy99Stream().eraseLeft().bytes();
            }
        } else if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F &&
                   m_line.size() < kMaxInput) {
            // A 65th character is neither stored nor echoed, so the screen keeps showing what
            // m_line holds.
            m_line += c;
            if (m_state != State::Password)
                out += c;
        }
    }
    return out;
}

std::string DemoTerminal::ShowLine(std::string_view text) const
{
    // The unfinished line is written again behind the fresh prompt, and m_line stays as it was for
    // further typing.
    return m_state == State::Command ? MessageLine(text, m_account) + m_line : std::string();
}

std::string DemoTerminal::lineEntered()
{
    std::string line;
    line.swap(m_line);
    ++m_linesEntered;
    switch (m_state) {
    case State::Account:
        m_typedAccount = lowerTrimmed(line);
        // An unknown account still gets the password prompt; both are checked together once the
        // password is in.
        m_state = State::Password;
        m_screen = "password";
        return PasswordPrompt();
    case State::Password:
        // The account matches in any case, the password only exactly, spaces included.
        if (equalsNoCase(m_typedAccount, m_account) && line == m_password) {
            m_state = State::Command;
            m_screen = "welcome";
            return AccountReport(m_account) + WelcomeScreen(m_hostName, m_account);
        }
        m_state = State::Account;
        m_screen = "refused";
        return LoginRefused() + LoginPrompt();
    case State::Command:
        if (m_answerPending) {
            // Cleared at once, so exactly one line, even an empty one, is taken as the answer.
            m_answerPending = false;
            m_screen = "answer";
            return ProgramAnswer(lowerTrimmed(line), m_account);
        }
        return runCommand(lowerTrimmed(line));
    }
    return {};
}

std::string DemoTerminal::runCommand(const std::string &command)
{
    // The command's own name is the default; logout and unknown commands overwrite it below.
    m_screen = command.empty() ? "prompt" : command;
    if (command.empty())
        return Prompt(m_account);
    if (command == "help")
        return HelpScreen(m_account);
    if (command == "attr")
        return AttrScreen(m_account);
    if (command == "lines")
        return LinesScreen(m_account);
    if (auto stream = DemoHostCommand(command, m_account)) {
        m_answerPending = AnswersTyped(command);
        return *stream;
    }
    if (command == "logout") {
        m_state = State::Account;
        m_screen = "banner";
        return Greeting();
    }
    m_screen = "unknown";
    return UnknownCommand(command, m_account);
}

} // namespace demohost
