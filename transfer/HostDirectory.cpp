/*
 * Reads drives, files and folders from the host and sorts them into lists for display. Depending
 * on the session level, Read either fetches a whole listing file and parses it, or asks for one
 * record after another with find requests. The listing way keeps its last bytes so a second call
 * can take folders from the same copy, and it leaves the result code and folder that
 * fallbackFolder evaluates afterwards. Several methods answer serial lines without asking the
 * host.
 */
#include "transfer/HostDirectory.h"

#include "transfer/FtxServices.h"
#include "transfer/FtxStrings.h"

#include "platform/paths.h"
#include "session/FileRequests.h"
#include "session/HostCharset.h"
#include "session/SessionShell.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace transfer {

namespace {

constexpr int16_t kRetryCode = 1001;

bool equalNoCase(char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); }

// The second line of a refused listing's message.
int listingHint(int16_t code)
{
    if (code == 1000)
        return txt::kListingHint1000;
    if (code == kRetryCode)
        return txt::kListingHint1001;
    if (code == 1002)
        return txt::kListingHint1002;
    if (code >= 1010 && code <= 1016)
        return txt::kListingHintAccess;
    return 0;
}

// Receives a host listing file into a fresh private file of the runtime folder, reads it and
// removes it again.
std::optional<std::vector<uint8_t>> receiveListing(const FtxLink &link, const std::string &hostName)
{
    // mkostemp fills in the six X characters and creates the file for its owner alone. The
    // descriptor is closed at once because the transfer and the reader work by name, and the file
    // is removed whether or not the transfer succeeded.
    std::string local = (platform::paths::runtimeDir() / "qwsXXXXXX").string();
    const int fd = ::mkostemp(local.data(), O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    QuietTransferOwner owner(opt::kReplace | opt::kQuiet);
    std::optional<std::vector<uint8_t>> bytes;
    if (FtxReceiveFile(link, hostName, local, owner))
        bytes = ReadListingFile(local);
    ::unlink(local.c_str());
    return bytes;
}

} // namespace

HostDirectory::HostDirectory(const FtxLink &link, HostDirUser &user, bool showHidden)
    : m_link(link), m_user(user), m_showHidden(showHidden)
{
}

std::optional<HostItems> HostDirectory::Read(uint16_t mask, const std::string &pattern, bool separateLibraries,
                                             bool reuse)
{
    if (m_link.sessionLevel < kListingLevel)
        return ReadByFind(mask, pattern, separateLibraries);
    // Files and folders together become one kAll request, so a single transfer can serve both. A
    // mask with neither bit asks for files.
    const uint16_t listingMask = (mask & dirmask::kFiles) && (mask & dirmask::kFolders) ? dirmask::kAll
                                 : (mask & dirmask::kFolders)                        ? dirmask::kFolders
                                                                                     : dirmask::kFiles;
    return ReadByListing(listingMask, pattern, separateLibraries, reuse);
}

// code tells the outcomes apart: -1 for a failed exchange, the host's own code for a refusal, and
// 0 with no bytes when the host agreed but its listing could not be fetched.
std::optional<std::vector<uint8_t>> HostDirectory::FetchListing(const std::string &pattern, uint16_t mask,
                                                                int16_t *code)
{
    session::CPacketDirRead request(&m_link.packet, pattern, mask);
    if (!request.Do()) {
        if (code)
            *code = -1;
        return std::nullopt;
    }
    if (code)
        *code = request.rc();
    // The answer's text has two meanings: with a refusal it is a folder, kept for fallbackFolder;
    // with success it is the name of the listing file to receive.
    m_refusalFolder = request.rc() != 0 ? session::hostToAnsi(request.text()) : std::string();
    if (request.rc() != 0)
        return std::nullopt;
    if (m_link.serialLine)
        return m_link.serialListing ? m_link.serialListing() : std::nullopt;
    return receiveListing(m_link, request.text());
}

std::optional<std::string> HostDirectory::fallbackFolder() const
{
    // 500 canceled, 501 failed, 504 and 510 not allowed, 1010-1016 no access.
    const int code = m_lastResult;
    const bool noHelp = code <= 0 || code == 500 || code == 501 || code == 504 || code == 510 ||
                        (code >= 1010 && code <= 1016);
    if (noHelp || m_refusalFolder.empty())
        return std::nullopt;
    return m_refusalFolder;
}

// retry is written only for kRetryCode, so the caller must set it to false beforehand.
void HostDirectory::reportListingCode(int16_t code, const std::string &pattern, bool *retry)
{
    std::string text = FtxFormat(txt::kListingRefused, {std::to_string(code), pattern});
    if (const int hint = listingHint(code))
        text.append("\n").append(FtxText(hint));
    if (code == kRetryCode)
        *retry = m_user.askRetry(text);
    else
        m_user.showMessage(text);
}

// Loops only when the user chooses to retry a refused listing; each other path returns. No result
// means a refusal, a failed exchange or a listing that could not be fetched, while an empty folder
// still gives an empty HostItems.
std::optional<HostItems> HostDirectory::ReadByListing(uint16_t mask, const std::string &pattern,
                                                      bool separateLibraries, bool reuse)
{
    m_findRefused = false;
    while (true) {
        std::optional<std::vector<uint8_t>> bytes;
        // A kAll request fetches afresh, and a following call for folders with reuse set is then
        // served from the copy without any traffic. The pattern is not compared, so reuse is right
        // only for the folder the copy came from.
        if (reuse && m_kept && mask != dirmask::kAll) {
            bytes = m_kept;
        } else {
            session::packetcanceled = false;
            int16_t code = 0;
            bytes = FetchListing(pattern, mask, &code);
            m_lastResult = code;
            if (code != 0) {
                bool retry = false;
                // The -1 of a failed exchange is returned without a message; only codes from the
                // host are shown.
                if (code > 0)
                    reportListingCode(code, pattern, &retry);
                if (retry)
                    continue;
                return std::nullopt;
            }
            if (!bytes)
                return std::nullopt;
        }
        // Files first; the next call takes the folders from the kept copy.
        const uint16_t readMask = mask == dirmask::kAll ? dirmask::kFiles : mask;
        m_user.status(FtxTextHead(readMask == dirmask::kFiles ? txt::kReadingFiles : txt::kReadingFolders));
        HostItems out;
        ListingReader reader(*bytes);
        while (auto record = reader.next()) {
            m_user.pump();
            if (!addRecord(std::move(*record), readMask, separateLibraries, out))
                break;
        }
        // Done after the reader has finished, because it works on the bytes that are moved away
        // here. Without reuse an older copy is dropped too, so it cannot serve a later call.
        if (mask == dirmask::kDrives || !reuse)
            m_kept.reset();
        else
            m_kept = std::move(bytes);
        m_user.status({});
        return out;
    }
}

bool HostDirectory::addRecord(ListingRecord record, uint16_t mask, bool separateLibraries, HostItems &out)
{
    ConvertListingRecord(record, NameForm::Panes);
    if (auto *drive = std::get_if<DriveRecord>(&record)) {
        if (mask & dirmask::kDrives)
            out.drives.push_back(std::move(*drive));
        return true;
    }
    auto &e = std::get<EntryRecord>(record);
    // An entry marked kHidden is left out even when m_showHidden is on; that switch only admits
    // entries for which shownWhenHiddenOff says no.
    if (!MaskAccepts(mask, e.kind) || (e.kind & kind::kHidden) || !(e.shownWhenHiddenOff() || m_showHidden))
        return true;
    HostItem item{e.name, e.kind, e.size, HostFileItemData(e.kind, e.size)};
    out.total += e.size;
    (separateLibraries && (e.kind & kind::kLibrary) ? out.libraries : out.items).push_back(std::move(item));
    return true;
}

void HostDirectory::reportFindFailure()
{
    if (!session::packetcanceled)
        m_user.showMessage(FtxText(ftxerr::kExchange));
}

// Asks for the first match and then for the next until the host returns a code other than 0. A
// refusal of the first request sets m_findRefused, which lets it be told from a failed exchange,
// as both return none.
std::optional<HostItems> HostDirectory::ReadByFind(uint16_t mask, const std::string &pattern, bool separateLibraries)
{
    const bool folders = mask == dirmask::kFolders;
    session::CPacketFFirst first(&m_link.packet, pattern, folders ? findvalue::kFolders : findvalue::kFiles);
    m_findRefused = false;
    if (!first.Do()) {
        reportFindFailure();
        return std::nullopt;
    }
    if (first.rc() != 0) {
        m_findRefused = true; // silently: the host has nothing that matches
        return std::nullopt;
    }
    HostItems out;
    const int countText = folders ? txt::kReadingFolders : txt::kReadingFiles;
    std::span<const uint8_t> record = first.findRecord();
    session::CPacketFNext next(&m_link.packet, record);
    while (true) {
        const FindRecord f = ParseFindRecord(record);
        const bool folder = f.kind & (kind::kDirectory | kind::kLibrary);
        // kFindFiles keeps only plain files and kFolders only directories and libraries; with
        // other masks each record is taken.
        if ((mask == dirmask::kFindFiles && !folder) || (folders && folder) ||
            (mask != dirmask::kFindFiles && !folders)) {
            // In a folder listing the item data carries the kind in its upper half, so kind 0x10
            // gives 0x100000; otherwise it is the size.
            HostItem item{FindEntryShownName(f.name), f.kind, f.size, folders ? uint32_t(f.kind) << 16 : f.size};
            out.total += f.size;
            (separateLibraries && (f.kind & kind::kLibrary) ? out.libraries : out.items).push_back(std::move(item));
            m_user.status(FtxFormat(countText, {std::to_string(out.items.size() + out.libraries.size())}));
        }
        m_user.pump();
        // A failure midway ends the list but keeps what was read so far, unlike DrivesByFind,
        // which gives up its partial list.
        if (!next.Do()) {
            reportFindFailure();
            break;
        }
        if (next.rc() != 0)
            break;
        record = next.findRecord();
    }
    m_user.status({});
    return out;
}

// Tells whether path is a library or a directory. None covers both a failed listing and a path
// without a match.
std::optional<uint8_t> HostDirectory::FolderKind(const std::string &path)
{
    const auto bytes = FetchListing(path, dirmask::kFolders);
    if (!bytes)
        return std::nullopt;
    // Libraries are tried first and so win if both kinds match. Each kind needs a new reader
    // because a reader runs through the listing once.
    for (const uint8_t wanted : {kind::kLibrary, kind::kDirectory}) {
        ListingReader reader(*bytes);
        while (auto record = reader.next())
            if (MatchListingEntry(path, wanted, *record))
                return wanted;
    }
    return std::nullopt;
}

// Returns 1 when an entry of the wanted kind exists and 0 otherwise; a failed exchange also counts
// as 0. On a serial line it returns 1 without asking, with library left false.
int HostDirectory::FindEntryOfKind(uint16_t mask, const std::string &path, bool *library)
{
    if (library)
        *library = false;
    if (m_link.serialLine)
        return 1;
    const bool folders = mask == dirmask::kFolders;
    session::CPacketFFirst first(&m_link.packet, path, folders ? findvalue::kFolders : findvalue::kFiles);
    if (!first.Do() || first.rc() != 0)
        return 0;
    std::span<const uint8_t> record = first.findRecord();
    session::CPacketFNext next(&m_link.packet, record);
    while (true) {
        const FindRecord f = ParseFindRecord(record);
        const bool folder = f.kind & (kind::kDirectory | kind::kLibrary);
        // Records of the other kind are passed over, since a path may match a file as well as a
        // folder; the first fitting one ends the search.
        if (folder == folders) {
            if (library)
                *library = f.kind & kind::kLibrary;
            return 1;
        }
        if (!next.Do() || next.rc() != 0)
            return 0;
        record = next.findRecord();
    }
}

std::optional<std::string> HostDirectory::CurrentFolder()
{
    if (m_link.serialLine)
        return std::string("/:S");
    session::CPacketFFirst find(&m_link.packet, "", findvalue::kCurrentFolder);
    if (!find.Do()) {
        reportFindFailure();
        return std::nullopt;
    }
    if (find.rc() != 0) {
        // The host's code is added to a base to pick the message, so the texts must be numbered in
        // the order of the codes.
        m_user.showMessage(FtxText(txt::kErrorBase + find.rc()));
        return std::nullopt;
    }
    return ParseFindRecord(find.findRecord()).name;
}

std::optional<std::vector<DriveRecord>> HostDirectory::DrivesByFind(char wantedLetter, size_t *selected)
{
    if (selected)
        *selected = 0;
    std::vector<DriveRecord> drives;
    // An empty list, not none: callers can tell a line that offers no drive query from a failed
    // one.
    if (m_link.serialLine)
        return drives;
    session::CPacketFFirst first(&m_link.packet, "", findvalue::kDrives);
    if (!first.Do()) {
        reportFindFailure();
        return std::nullopt;
    }
    if (first.rc() != 0) {
        m_user.showMessage(FtxText(txt::kErrorBase + first.rc()));
        return std::nullopt;
    }
    std::span<const uint8_t> record = first.findRecord();
    session::CPacketFNext next(&m_link.packet, record);
    while (true) {
        if (auto d = ParseFindDrive(ParseFindRecord(record))) {
            // Taken before the push, so the size is the index this drive is about to get: with
            // drives B and S and no wanted letter, selected becomes 1. Without a match it stays 0,
            // and of equal letters the last one counts.
            if (selected && equalNoCase(d->letter, wantedLetter ? wantedLetter : 'S'))
                *selected = drives.size();
            drives.push_back(std::move(*d));
        }
        if (!next.Do()) {
            if (!session::packetcanceled)
                m_user.showMessage(FtxText(ftxerr::kExchange));
            // The drives read so far are dropped, so a returned list is complete up to the host's
            // own end code.
            return std::nullopt;
        }
        if (next.rc() != 0)
            return drives;
        record = next.findRecord();
    }
}

} // namespace transfer
