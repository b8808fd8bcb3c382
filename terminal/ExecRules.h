// The user's allow rules for programs a host asks the work station to run (EXE_APP). Rules are
// kept per server in a file of their own in the user's configuration folder, which no host
// transfer, settings import or command can write. A rule names the program by its absolute
// path, a pattern its arguments must match, the folder it runs in and the verbs it allows.
//
//     [DEMOHOST]
//     Program1=/usr/bin/report
//     Arguments1=--month *
//     Folder1=/home/user/reports
//     Verbs1=open
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

struct ExecRule {
    std::string program;            // absolute path, compared as it stands
    std::string arguments;          // shell-style glob over the arguments joined by one blank
    std::string folder;             // where the program runs; empty for the user's home
    std::vector<std::string> verbs; // "open", "print"; case ignored
};

// What the host asks to run: the argument vector (never a command line) and the verb.
struct ExecRequest {
    std::string server;
    std::vector<std::string> argv;
    std::string folder;
    std::string verb;
};

class ExecRules {
public:
    // The file's name in the configuration folder.
    static constexpr const char *kFileName = "exec-rules.ini";
    static std::filesystem::path DefaultFile();

    // The rules of one server (case of the server name ignored); a missing file has none.
    static ExecRules Load(const std::filesystem::path &file, std::string_view server);
    explicit ExecRules(std::vector<ExecRule> rules = {}) : m_rules(std::move(rules)) {}

    // The first rule that allows the request, or nothing (the user must then be asked).
    std::optional<ExecRule> Allowing(const ExecRequest &request) const;
    const std::vector<ExecRule> &rules() const { return m_rules; }

private:
    std::vector<ExecRule> m_rules;
};

} // namespace terminal
