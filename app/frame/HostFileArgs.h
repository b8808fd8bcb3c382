// A host command's file arguments made into local files before a local program is started for
// the host: the command is split into its items, every host path among them is fetched into a
// local file, and the result is an argument vector (never a command line for a shell).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::ui {

// Items of a command text. With double quotes: a word before the first quote, then each text
// between a pair of quotes (an unclosed one runs to the end). Without: the first word, then
// everything after it as one item.
std::vector<std::string> SplitQuotedArgs(std::string_view text);

// The host file and the local file that stands for it.
struct HostFilePair {
    std::string hostFile, localFile;
};

// The remote GUI's file cache: fetches a host file with the two transfer values and names the
// local copy; false when it cannot.
using HostFileCache = std::function<bool(const std::string &hostFile, std::string &localFile, uint32_t transfer1,
                                         uint32_t transfer2, uint32_t cacheValue)>;

// A local name for the host file: direct maps it to the local file of the same name (an error
// from the mapping is shown); otherwise the cache fetches it. True when a local name results.
bool FetchHostFile(const std::string &hostFile, std::string &localFile, bool direct, uint32_t transfer1,
                   uint32_t transfer2, uint32_t cacheValue, const HostFileCache &cache);

// The argument vector of a command text and its further arguments: when there is more than
// one item, the first is the program; every host path among the other items is fetched and
// replaced by its local file, each pair added to pairs. Nothing when a host file cannot be
// fetched (the pairs added before stay for the caller).
std::optional<std::vector<std::string>> ExtractFileArgs(std::string_view command,
                                                        std::optional<std::string_view> further,
                                                        uint32_t cacheValue, std::vector<HostFilePair> &pairs,
                                                        const HostFileCache &cache);

} // namespace app::ui
