// Host file arguments of a local program; see HostFileArgs.h.
#include "terminal/ui/HostFileArgs.h"

#include "support/AuxPaths.h"

namespace terminal::ui {

std::vector<std::string> SplitQuotedArgs(std::string_view text)
{
    std::vector<std::string> words;
    if (text.find('"') == std::string_view::npos) {
        const size_t blank = text.find(' ');
        words.emplace_back(text.substr(0, blank));
        if (blank != std::string_view::npos && blank + 1 < text.size())
            words.emplace_back(text.substr(blank + 1));
        return words;
    }
    size_t at = text.find('"');
    while (at != std::string_view::npos && at + 1 < text.size()) {
        const size_t end = text.find('"', at + 1);
        words.emplace_back(text.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1));
        if (end == std::string_view::npos)
            break;
        at = text.find('"', end + 1);
    }
    return words;
}

bool ExtractFileArgs(std::string_view command, std::string_view parameters, const HostFileFetch &fetch,
                     std::vector<HostFilePair> &pairs, std::string &commandLine)
{
    std::vector<std::string> words = SplitQuotedArgs(command);
    if (!parameters.empty())
        for (std::string &w : SplitQuotedArgs(parameters))
            words.push_back(std::move(w));
    std::string line;
    // A lone word is the document itself: it is a file of the host's too.
    const size_t first = words.size() > 1 ? 1 : 0;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i >= first && !words[i].empty() && IsORVEXPath(words[i])) {
            const std::optional<std::filesystem::path> local = fetch(words[i]);
            if (!local)
                return false;
            pairs.push_back({words[i], *local});
            words[i] = local->string();
        }
        line += (line.empty() ? "\"" : " \"") + words[i] + "\"";
    }
    commandLine = line;
    return true;
}

} // namespace terminal::ui
