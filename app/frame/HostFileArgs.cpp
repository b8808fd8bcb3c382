// Host file arguments; see HostFileArgs.h.
#include "app/frame/HostFileArgs.h"

#include "shell/CDebug.h"
#include "shell/QWSMessageBox.h"

#include "support/AuxLocalFile.h"
#include "support/AuxPaths.h"
#include "support/LibraryBoxes.h"

namespace app::ui {

namespace {

// The stop icon of a message box.
constexpr unsigned kIconStop = 0x10;

// Strips blanks only, so tabs and line breaks stay. The result points into the caller's text and
// must not outlive it.
std::string_view trimmed(std::string_view s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

// Without quotes, "  view  a b.txt " gives "view" and "a b.txt": the text is trimmed first, then
// cut at its first blank, and later blanks stay inside the second item. Empty text gives no items.
std::vector<std::string> SplitQuotedArgs(std::string_view text)
{
    std::vector<std::string> items;
    size_t quote = text.find('"');
    if (quote == std::string_view::npos) {
        text = trimmed(text);
        const size_t blank = text.find(' ');
        // With a single word blank is npos, and substr(0, npos) takes the whole text.
        if (!text.empty())
            items.emplace_back(text.substr(0, blank));
        if (blank != std::string_view::npos)
            if (const std::string_view rest = trimmed(text.substr(blank)); !rest.empty())
                items.emplace_back(rest);
        return items;
    }
    // A program named before the first quote is an item too, not lost.
    if (const std::string_view head = trimmed(text.substr(0, quote)); !head.empty())
        items.emplace_back(head);
    // In run "a b" "c" the first quote is at 4 and its partner at 8, so the item is the 3
    // characters from 5 on. The search resumes after the closing quote, so what stands between two
    // pairs is not an item, while an empty pair gives an empty one.
    while (quote != std::string_view::npos) {
        const size_t close = text.find('"', quote + 1);
        items.emplace_back(text.substr(quote + 1, close == std::string_view::npos ? std::string_view::npos
                                                                                   : close - quote - 1));
        if (close == std::string_view::npos)
            break;
        quote = text.find('"', close + 1);
    }
    return items;
}

bool FetchHostFile(const std::string &hostFile, std::string &localFile, bool direct, uint32_t transfer1,
                   uint32_t transfer2, uint32_t cacheValue, const HostFileCache &cache)
{
    // Cleared first because the result is judged by whether a name stands here at the end; a name
    // left over from the caller would count as success.
    localFile.clear();
    if (direct) {
        std::string message;
        FormWindowsLocalFName(hostFile, localFile, &message);
        if (!message.empty())
            QWSMessageBox(message, msgbox::kOk | kIconStop);
    } else if (cache) {
        cache(hostFile, localFile, transfer1, transfer2, cacheValue);
    } else {
        // Without a cache this trace line is the only sign; localFile stays empty and the call
        // returns false.
        CDebug::TrzPrintf(theDebug, "\nFetchHostFile(%s): no remote-GUI file cache in this version", hostFile.c_str());
    }
    return !localFile.empty();
}

std::optional<std::vector<std::string>> ExtractFileArgs(std::string_view command,
                                                        std::optional<std::string_view> further,
                                                        uint32_t cacheValue, std::vector<HostFilePair> &pairs,
                                                        const HostFileCache &cache)
{
    // Both texts are split separately and joined before the program is picked, so the program can
    // come from the command and its files from the further arguments.
    std::vector<std::string> items = SplitQuotedArgs(command);
    if (further)
        for (std::string &item : SplitQuotedArgs(*further))
            items.push_back(std::move(item));
    std::vector<std::string> argv;
    size_t first = 0;
    // A lone item is taken as a file, not as the program, so it is fetched too if it is a host
    // path. With two or more, the first is passed on untouched, even if it looks like a host path.
    if (items.size() > 1) {
        argv.push_back(items.front());
        first = 1;
    }
    for (size_t i = first; i < items.size(); ++i) {
        std::string &item = items[i];
        if (IsORVEXPath(item)) {
            std::string local;
            if (!FetchHostFile(item, local, false, 0, 0, cacheValue, cache)) {
                if (theDebug.m_bUdpDbg)
                    CDebug::TrzPrintf(theDebug,
                                      "\n******************* ERROR *************\nExtractFileArgs():Failed to cache"
                                      "\nORVEX File='%s'\nWindows File='%s'\n******************* ERROR *************",
                                      item.c_str(), local.c_str());
                return std::nullopt;
            }
            // The pair copies both names, so it has to be stored before item is overwritten and
            // local is moved from.
            pairs.push_back({item, local});
            item = std::move(local);
        }
        argv.push_back(std::move(item));
    }
    return argv;
}

} // namespace app::ui
