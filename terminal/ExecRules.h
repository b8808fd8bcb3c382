// The user's allow rules for programs a host asks the work station to run (EXE_APP). Rules are
// kept per server in a file of their own in the user's configuration folder, which no host
// transfer, settings import or command can write. A rule names the program by its absolute
// path, one pattern for each argument, the folder it runs in and the verbs it allows.
//
//     [DEMOHOST]
//     Program1=/usr/bin/report
//     Arguments1=--month * /home/user/reports/*.txt
//     Folder1=/home/user/reports
//     Verbs1=open
//
// Patterns are separated by blanks (double quotes group); the request must have exactly as
// many arguments, each matching its own pattern, where "*", "?" and "[...]" never match a
// "/" nor a leading ".". A pattern that starts with "/" is a path: its argument is made
// absolute against the folder the program runs in, with "..", "." and links resolved, and
// must lie inside the pattern's folder; the program gets that resolved path. An empty folder
// is the user's home, for a rule and for a request alike, and folders must be the same.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

struct ExecRule {
    std::string program;                // absolute path, compared as it stands
    std::vector<std::string> arguments; // one pattern per argument
    std::string folder;                 // where the program runs; empty for the user's home
    std::vector<std::string> verbs;     // "open", "print"; case ignored
};

// What the host asks to run: the argument vector the program would be started with (never a
// command line), the folder it would run in and the verb.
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

    // The argument vector to start when a rule allows the request (its path arguments
    // resolved), or nothing (the user must then be asked).
    std::optional<std::vector<std::string>> Allowing(const ExecRequest &request) const;
    const std::vector<ExecRule> &rules() const { return m_rules; }

    // The folder a request or rule names, resolved; an empty one is the user's home, and a
    // relative one lies in it.
    static std::filesystem::path RunFolder(std::string_view folder);

private:
    std::vector<ExecRule> m_rules;
};

} // namespace terminal
