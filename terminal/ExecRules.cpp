// Allow rules for host-started programs; see ExecRules.h.
#include "terminal/ExecRules.h"

#include "platform/inifile.h"
#include "platform/pathchecks.h"
#include "platform/paths.h"

#include <fnmatch.h>
#include <strings.h>

namespace terminal {

namespace fs = std::filesystem;

namespace {

constexpr int kMatchFlags = FNM_PATHNAME | FNM_PERIOD;

std::vector<std::string> splitVerbs(std::string_view text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find_first_of(", ", at), text.size());
        if (end > at)
            out.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

bool allowsVerb(const ExecRule &rule, std::string_view verb)
{
    const std::string wanted(verb.empty() ? "open" : verb);
    for (const std::string &v : rule.verbs)
        if (::strcasecmp(v.c_str(), wanted.c_str()) == 0)
            return true;
    return false;
}

// A path pattern's folder (before its first wildcard) and the part that follows it.
std::pair<std::string, std::string> splitPathPattern(const std::string &pattern)
{
    const size_t wild = pattern.find_first_of("*?[");
    const size_t slash = pattern.rfind('/', wild == std::string::npos ? pattern.size() : wild);
    return {pattern.substr(0, slash + 1), pattern.substr(slash + 1)};
}

// A leading '-' or '+' makes most programs read the argument as an option ("--unzip-command=sh"
// passed for a file name), and a leading '@' makes many read a file of options ("@list" to a
// compiler or an archiver): only a pattern that itself starts with that character takes one.
bool optionSlipsIn(const std::string &pattern, const std::string &argument)
{
    const bool option = argument.starts_with('-') || argument.starts_with('+') || argument.starts_with('@');
    return option && (pattern.empty() || pattern.front() != argument.front());
}

// The argument as the program gets it when it matches its pattern, nothing otherwise.
std::optional<std::string> matchArgument(const std::string &pattern, const std::string &argument,
                                         const fs::path &runFolder)
{
    if (!pattern.starts_with('/'))
        return !optionSlipsIn(pattern, argument) && ::fnmatch(pattern.c_str(), argument.c_str(), kMatchFlags) == 0
                   ? std::optional(argument)
                   : std::nullopt;
    // The folder may itself be reached through a link: both sides are compared resolved.
    const auto [folderText, rest] = splitPathPattern(pattern);
    const fs::path folder = platform::ResolvedPath(folderText);
    const fs::path resolved = platform::ResolvedPath(argument, runFolder);
    if (folder.empty() || !platform::IsInsideFolder(resolved, folder))
        return std::nullopt;
    if (::fnmatch(rest.c_str(), resolved.lexically_relative(folder).c_str(), kMatchFlags) != 0)
        return std::nullopt;
    return resolved.string();
}

} // namespace

fs::path ExecRules::DefaultFile() { return platform::paths::configDir() / kFileName; }

fs::path ExecRules::RunFolder(std::string_view folder)
{
    try {
        // A relative folder is taken in the home folder too, never where the program started.
        const fs::path home = platform::paths::homeDir();
        return folder.empty() ? platform::ResolvedPath(home) : platform::ResolvedPath(std::string(folder), home);
    } catch (const std::runtime_error &) {
        return {};
    }
}

ExecRules ExecRules::Load(const fs::path &file, std::string_view server)
{
    const platform::IniFile ini = platform::IniFile::load(file);
    std::vector<ExecRule> rules;
    for (int n = 1;; ++n) {
        const std::string k = std::to_string(n);
        const auto program = ini.value(server, "Program" + k);
        if (!program)
            break;
        ExecRule r;
        r.program = *program;
        r.arguments = platform::SplitWords(ini.value(server, "Arguments" + k).value_or(""));
        r.folder = ini.value(server, "Folder" + k).value_or("");
        r.verbs = splitVerbs(ini.value(server, "Verbs" + k).value_or("open"));
        // A rule for a program found by name would run whatever the search path finds first.
        if (!r.program.empty() && r.program.front() == '/')
            rules.push_back(std::move(r));
    }
    return ExecRules(std::move(rules));
}

std::optional<std::vector<std::string>> ExecRules::Allowing(const ExecRequest &request) const
{
    if (request.argv.empty())
        return std::nullopt;
    const fs::path runFolder = RunFolder(request.folder);
    if (runFolder.empty())
        return std::nullopt;
    for (const ExecRule &rule : m_rules) {
        if (rule.program != request.argv.front() || !allowsVerb(rule, request.verb)
            || rule.arguments.size() + 1 != request.argv.size() || RunFolder(rule.folder) != runFolder)
            continue;
        std::vector<std::string> argv{rule.program};
        for (size_t i = 0; i < rule.arguments.size(); ++i) {
            const auto argument = matchArgument(rule.arguments[i], request.argv[i + 1], runFolder);
            if (!argument)
                break;
            argv.push_back(*argument);
        }
        if (argv.size() == request.argv.size())
            return argv;
    }
    return std::nullopt;
}

} // namespace terminal
