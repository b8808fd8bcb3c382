// A host command whose arguments name host files: the words as the host quotes them, and the
// command line of the local program with each host file replaced by its local copy.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terminal::ui {

// With a double quote in the text, each quoted part is one word (the text between quotes goes);
// without one, the first word and then the rest of the text as one word.
std::vector<std::string> SplitQuotedArgs(std::string_view text);

// One host file a local program works on, and the copy it gets.
struct HostFilePair {
    std::string hostFile;
    std::filesystem::path localFile;
};

// The local copy of a host file (fetched, or only named for a fetch to come), none when it
// cannot be had.
using HostFileFetch = std::function<std::optional<std::filesystem::path>(const std::string &hostFile)>;

// The command's words and the further parameters' words: with more than one, the first is the
// program and stays as it is; of the others, each host-style name is replaced by its copy as
// the function gives it (the pair noted), any other word stays. The command line quotes every word and
// separates them by blanks. False at the first file that has no copy; the pairs noted
// before it stay for the caller.
bool ExtractFileArgs(std::string_view command, std::string_view parameters, const HostFileFetch &fetch,
                     std::vector<HostFilePair> &pairs, std::string &commandLine);

} // namespace terminal::ui
