// Allow rules for host-started programs; see ExecRules.h.
#include "terminal/ExecRules.h"

#include "platform/inifile.h"
#include "platform/paths.h"

#include <fnmatch.h>
#include <strings.h>

namespace terminal {

namespace {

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

} // namespace

std::filesystem::path ExecRules::DefaultFile() { return platform::paths::configDir() / kFileName; }

ExecRules ExecRules::Load(const std::filesystem::path &file, std::string_view server)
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
        r.arguments = ini.value(server, "Arguments" + k).value_or("");
        r.folder = ini.value(server, "Folder" + k).value_or("");
        r.verbs = splitVerbs(ini.value(server, "Verbs" + k).value_or("open"));
        // A rule for a program found by name would run whatever the search path finds first.
        if (!r.program.empty() && r.program.front() == '/')
            rules.push_back(std::move(r));
    }
    return ExecRules(std::move(rules));
}

std::optional<ExecRule> ExecRules::Allowing(const ExecRequest &request) const
{
    if (request.argv.empty())
        return std::nullopt;
    std::string arguments;
    for (size_t i = 1; i < request.argv.size(); ++i)
        arguments += (i > 1 ? " " : "") + request.argv[i];
    for (const ExecRule &rule : m_rules) {
        if (rule.program != request.argv.front() || !allowsVerb(rule, request.verb))
            continue;
        if (!request.folder.empty() && request.folder != rule.folder)
            continue;
        if (::fnmatch(rule.arguments.c_str(), arguments.c_str(), 0) == 0)
            return rule;
    }
    return std::nullopt;
}

} // namespace terminal
