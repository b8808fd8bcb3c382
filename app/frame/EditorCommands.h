// The text commands of the external editor, which reach the main frame as WM_COPYDATA through
// the instance channel (only from the same user): a host directory listing written to the
// exchange file "IPC.DAT", host files fetched into it, and host programs run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "transfer/FtxTranslate.h"

namespace session {
struct PacketProfile;
}
namespace transfer {
struct FtxLink;
}

namespace app::ui {

struct EditorRequest {
    enum class Kind { None, GetRemoteDir, GetFile, GetFilX, Execute, Run };
    Kind kind = Kind::None;
    std::string argument;
};

// At most this much of a request is read (the rest is cut), so its text always ends.
inline constexpr size_t kEditorRequestMax = 259;
// The bytes of one directory entry: the host's find record, its name converted.
inline constexpr size_t kDirEntrySize = 800;
// A listing is cut at this many entries, so a host that never ends one cannot fill the disk.
inline constexpr size_t kDirEntriesMax = 65536;

// The prefixes are compared with their case; anything else is Kind::None.
EditorRequest ParseEditorRequest(std::span<const uint8_t> data);

// "IPC.DAT" in the program's private runtime folder.
std::filesystem::path ExchangeFilePath();

// Replaces the exchange file with the count (32 bits, little-endian) and the entries; never
// follows a link there and keeps the file to this user. False when it cannot be written.
bool WriteDirListing(const std::filesystem::path &file, const std::vector<std::vector<uint8_t>> &entries);

// GetFile takes the host file as Windows text, GetFilX byte for byte.
transfer::TranslateMode ExchangeTranslation(EditorRequest::Kind kind);

// Receives the host file into the exchange file over the link. The old exchange file goes
// first, so a failed transfer never leaves the editor an earlier file to read as this one.
bool FetchIntoExchangeFile(const transfer::FtxLink &link, const std::string &hostFile,
                           transfer::TranslateMode translate, std::string &why);

// The host's directory entries that match the pattern, through the find requests. The host
// ends the listing with an answer code other than 0 (at once when nothing matches); a request
// that got no answer marks the listing failed and keeps the entries read before it.
struct HostListing {
    std::vector<std::vector<uint8_t>> entries;
    bool requestFailed = false;
};
HostListing GetHostDirEntries(const session::PacketProfile &profile, const std::string &pattern);

} // namespace app::ui
