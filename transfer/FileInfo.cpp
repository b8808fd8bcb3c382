#include "transfer/FileInfo.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cstdio>

namespace transfer {

namespace {

// Reads one number of the given base and moves past it and the blanks after it.
template <typename T>
bool takeNumber(std::string_view &s, int base, T &out)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    if (ec != std::errc() || end == s.data())
        return false;
    s.remove_prefix(size_t(end - s.data()));
    return true;
}

} // namespace

FileInfo parseFileInfo(std::span<const uint8_t> block)
{
    FileInfo info;
    size_t nul = 0;
    while (nul < block.size() && block[nul] != 0)
        ++nul;
    info.name.assign(reinterpret_cast<const char *>(block.data()), nul);
    if (nul >= block.size())
        return info;
    size_t end = nul + 1;
    while (end < block.size() && block[end] != 0)
        ++end;
    std::string_view rest(reinterpret_cast<const char *>(block.data()) + nul + 1, end - nul - 1);

    uint64_t length = 0;
    if (!takeNumber(rest, 10, length)) {
        // Only blanks: a sender without file information. Anything else is a length we cannot
        // trust to bound the file (a number past 64 bits, letters).
        info.unreadable = rest.find_first_not_of(' ') != std::string_view::npos;
        return info;
    }
    info.hasNumbers = true;
    info.length = length;
    uint64_t mtime = 0, serial = 0, bytesLeft = 0;
    uint32_t mode = 0;
    int64_t filesLeft = 0;
    if (!takeNumber(rest, 8, mtime))
        return info;
    info.mtime = int64_t(mtime);
    if (!takeNumber(rest, 8, mode))
        return info;
    info.mode = mode;
    if (!takeNumber(rest, 8, serial) || !takeNumber(rest, 10, filesLeft))
        return info;
    if (filesLeft >= 0 && filesLeft <= INT_MAX)
        info.filesLeft = int(filesLeft);
    if (takeNumber(rest, 10, bytesLeft))
        info.bytesLeft = bytesLeft;
    return info;
}

std::vector<uint8_t> buildFileInfo(std::string_view name, uint64_t size, int64_t mtime,
                                   int filesLeft, uint64_t bytesLeft)
{
    std::vector<uint8_t> block(name.begin(), name.end());
    block.push_back(0);
    char numbers[96];
    int n = std::snprintf(numbers, sizeof numbers, "%" PRIu64 " %" PRIo64 " %o 0 %d %" PRIu64,
                          size, uint64_t(mtime < 0 ? 0 : mtime), 0u, filesLeft, bytesLeft);
    block.insert(block.end(), numbers, numbers + n);
    block.push_back(0);
    return block;
}

std::optional<std::string> localFileName(const FileInfo &info, bool lowerCaseRule, std::string &why)
{
    std::string name = info.name;
    // A host drive suffix (":" and one letter) says nothing about the PC side; it marks a
    // name in the host's own form.
    bool hostForm = false;
    if (size_t colon = name.rfind(':'); colon != std::string::npos && name.size() - colon <= 2) {
        name.erase(colon);
        hostForm = true;
    }
    if (info.hasNumbers) {
        if (size_t slash = name.rfind('/'); slash != std::string::npos)
            name.erase(0, slash + 1);
    } else {
        // A sender without file information: its folders are part of the name.
        for (char &c : name)
            if (c == '/')
                c = '_';
        if (!name.empty() && name.back() == '.')
            name.pop_back();
    }
    // A host library path A.BCDE.F is the member F of BCDE: stored as F.BCD.
    if (size_t first = name.find('.'), last = name.rfind('.');
        hostForm && first != std::string::npos && first != last && last + 1 < name.size()) {
        const size_t type = std::min<size_t>(3, name.find('.', first + 1) - first - 1);
        if (type > 0)
            name = name.substr(last + 1) + name.substr(first, type + 1);
    }
    if (lowerCaseRule && !modeHasFileType(info.mode)) {
        bool hasLower = false;
        for (char c : name)
            hasLower |= c >= 'a' && c <= 'z';
        if (!hasLower)
            for (char &c : name)
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
    }

    if (name.empty()) {
        why = "the name is empty";
        return std::nullopt;
    }
    if (name.front() == '.') {
        why = "names starting with a dot are not accepted";
        return std::nullopt;
    }
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) {
            why = "the name holds control characters";
            return std::nullopt;
        }
    if (name.find('/') != std::string::npos) {
        why = "the name points into another folder";
        return std::nullopt;
    }
    if (name.size() > NAME_MAX) {
        why = "the name is longer than " + std::to_string(NAME_MAX) + " bytes";
        return std::nullopt;
    }
    return name;
}

} // namespace transfer
