// The file information block of ZMODEM and YMODEM (name, NUL, then "length mtime mode serial
// files-left bytes-left" in ASCII) and the rules that turn a sender's name into a local one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace transfer {

struct FileInfo {
    std::string name;               // as the sender spelled it
    std::optional<uint64_t> length; // absent when the sender gave none
    int64_t mtime = 0;              // Unix seconds, 0 when unknown
    uint32_t mode = 0;
    bool hasNumbers = false; // false: a sender without file information
    bool unreadable = false; // something follows the name, but no length that reads
    std::optional<int> filesLeft; // a count below 0 or beyond int is left unknown
    std::optional<uint64_t> bytesLeft;
};

// Reads a received block; a block whose name has no terminating NUL within it still gives the
// name up to the end.
FileInfo parseFileInfo(std::span<const uint8_t> block);

// The block for a file we send: "%lu %lo %o 0 %d %ld" after the name, mode written as 0.
std::vector<uint8_t> buildFileInfo(std::string_view name, uint64_t size, int64_t mtime,
                                   int filesLeft, uint64_t bytesLeft);

// The local name for a sender's name, or nullopt with the reason when the name is refused
// (empty, ".", "..", a leading dot, control characters, anything that names another folder,
// longer than a file name may be). A name in the host's library form, with its drive suffix
// (A.BCDE.F:C), is stored as member and type (F.BCD); every other name keeps its dots.
// lowerCaseRule: outside ZMODEM an all-upper-case name is stored in lower case.
std::optional<std::string> localFileName(const FileInfo &info, bool lowerCaseRule, std::string &why);

// True when a mode carries file-type bits (a Unix sender's regular file): such files are binary.
inline bool modeHasFileType(uint32_t mode) { return (mode & 0xF000) != 0; }

} // namespace transfer
