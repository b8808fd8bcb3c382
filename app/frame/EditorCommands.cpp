// The external editor's commands; see EditorCommands.h.
#include "app/frame/EditorCommands.h"

#include "platform/bytes.h"
#include "platform/filedescriptor.h"
#include "platform/paths.h"
#include "session/FileRequests.h"
#include "transfer/FtxServices.h"
#include "transfer/TransferOwner.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace app::ui {

namespace {

// The search value the editor's listing asks the host with.
constexpr uint16_t kFindAll = 0;

constexpr std::array<std::pair<std::string_view, EditorRequest::Kind>, 5> kPrefixes = {{
    {"Quilledit:GetRemoteDir:", EditorRequest::Kind::GetRemoteDir},
    {"Quilledit:GetFile:", EditorRequest::Kind::GetFile},
    {"Quilledit:GetFilX:", EditorRequest::Kind::GetFilX},
    {"Quilledit:Execute:", EditorRequest::Kind::Execute},
    {"Quilledit:Run:", EditorRequest::Kind::Run},
}};

} // namespace

EditorRequest ParseEditorRequest(std::span<const uint8_t> data)
{
    data = data.first(std::min(data.size(), kEditorRequestMax));
    const auto end = std::find(data.begin(), data.end(), uint8_t(0));
    const std::string text(data.begin(), end);
    for (const auto &[prefix, kind] : kPrefixes)
        if (text.starts_with(prefix))
            return {kind, text.substr(prefix.size())};
    return {};
}

std::filesystem::path ExchangeFilePath() { return platform::paths::runtimeDir() / "IPC.DAT"; }

bool WriteDirListing(const std::filesystem::path &file, const std::vector<std::vector<uint8_t>> &entries)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::vector<uint8_t> bytes(4 + entries.size() * kDirEntrySize, 0);
    platform::storeLe32(bytes.data(), uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        std::copy_n(entries[i].begin(), std::min(entries[i].size(), kDirEntrySize),
                    bytes.begin() + std::ptrdiff_t(4 + i * kDirEntrySize));
    // A file an earlier run left with wider rights is narrowed.
    const bool ok = ::fchmod(fd, 0600) == 0 && platform::writeAll(fd, bytes);
    return ::close(fd) == 0 && ok;
}

transfer::TranslateMode ExchangeTranslation(EditorRequest::Kind kind)
{
    return kind == EditorRequest::Kind::GetFile ? transfer::TranslateMode::Windows : transfer::TranslateMode::None;
}

bool FetchIntoExchangeFile(const transfer::FtxLink &link, const std::string &hostFile,
                           transfer::TranslateMode translate, std::string &why)
{
    const std::filesystem::path file = ExchangeFilePath();
    std::error_code gone;
    std::filesystem::remove(file, gone);
    if (gone) {
        why = file.string() + ": " + gone.message();
        return false;
    }
    // The editor waits on the answer: nobody is asked, errors come back as the result.
    transfer::QuietTransferOwner owner(transfer::opt::kReplace | transfer::opt::kQuiet);
    const transfer::FtxJob job{hostFile, file.string(), transfer::CTransferFile::kReceive, owner.optionsWord(),
                               translate};
    if (const uint16_t result = transfer::RunFtx(link, owner, job); result != 0) {
        why = owner.lastError.empty() ? "transfer result " + std::to_string(result) : owner.lastError;
        return false;
    }
    // A received file takes the user's usual mode; the exchange with the editor stays the
    // user's alone, as everything in the runtime folder.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 gone);
    if (gone) {
        why = file.string() + ": " + gone.message();
        return false;
    }
    return true;
}

HostListing GetHostDirEntries(const session::PacketProfile &profile, const std::string &pattern)
{
    HostListing listing;
    session::CPacketFFirst first(&profile, pattern, kFindAll);
    if (!first.Do()) {
        listing.requestFailed = true;
        return listing;
    }
    // An answer code other than 0 is the host's own word that nothing (more) matches.
    if (first.rc() != 0)
        return listing;
    std::span<const uint8_t> record = first.findRecord();
    listing.entries.emplace_back(record.begin(), record.end());
    session::CPacketFNext next(&profile, record);
    while (listing.entries.size() < kDirEntriesMax) {
        if (!next.Do()) {
            listing.requestFailed = true;
            break;
        }
        if (next.rc() != 0)
            break;
        record = next.findRecord();
        listing.entries.emplace_back(record.begin(), record.end());
    }
    return listing;
}

} // namespace app::ui
