// What a host folder holds, asked of the host: DIR_READ listings (from session level 2 on;
// the listing file is received into the private runtime folder, read and removed) or FIND
// and FIND_NEXT records below it, and the questions built on them (does an entry exist, is a
// folder a library, which folder is current, which drives are there).
#pragma once

#include "transfer/CTransferFile.h"
#include "transfer/HostListing.h"

#include <optional>
#include <string>
#include <vector>

namespace transfer {

// What the readers need of the person and of the program around them.
class HostDirUser {
public:
    virtual ~HostDirUser() = default;
    virtual void showMessage(const std::string &text) = 0;
    // Retry or Cancel; true for Retry.
    virtual bool askRetry(const std::string &text) = 0;
    // Lets events run (Cancel buttons set the packet-cancel flag) once per record.
    virtual void pump() = 0;
    virtual void status(const std::string &text) = 0;
};

struct HostItem {
    std::string name; // PC text
    uint8_t kind = 0;
    uint32_t size = 0;
    uint32_t itemData = 0; // HostFileItemData
};

struct HostItems {
    std::vector<HostItem> items, libraries;
    std::vector<DriveRecord> drives;
    uint64_t total = 0;
};

class HostDirectory {
public:
    HostDirectory(const FtxLink &link, HostDirUser &user, bool showHidden);

    // By session level: the listing reader with the mask reduced to files, folders or both,
    // or the find reader. Libraries go to their own list when separateLibraries. None when
    // the host could not be asked or refused.
    std::optional<HostItems> Read(uint16_t mask, const std::string &pattern, bool separateLibraries, bool reuse);
    std::optional<HostItems> ReadByListing(uint16_t mask, const std::string &pattern, bool separateLibraries,
                                           bool reuse);
    std::optional<HostItems> ReadByFind(uint16_t mask, const std::string &pattern, bool separateLibraries);

    // The raw records of a DIR_READ listing (the serial buffer or the received file); none
    // when the request failed or the file could not be received.
    std::optional<std::vector<uint8_t>> FetchListing(const std::string &pattern, uint16_t mask, int16_t *code = nullptr);

    // 0x80 for a library, 0x40 for a directory; none when not found.
    std::optional<uint8_t> FolderKind(const std::string &path);
    // 1 found, 0 not found; on a serial link always 1.
    int FindEntryOfKind(uint16_t mask, const std::string &path, bool *library);
    // The session's current folder ("/:S" on a serial link); none when the host did not say.
    std::optional<std::string> CurrentFolder();
    // The drives by FIND (older servers); the selected one is that of wantedLetter, else the first.
    std::optional<std::vector<DriveRecord>> DrivesByFind(char wantedLetter, size_t *selected);

    // The DIR_READ answer code of the last listing (0, the host's code, or -1 when none came).
    int lastResult() const { return m_lastResult; }
    // The folder the host named in its refusal of the last listing, where the pane goes
    // instead; none when the listing was not refused, named nothing, or the refusal was a
    // cancel, a failed exchange or missing rights (going elsewhere would not help).
    std::optional<std::string> fallbackFolder() const;
    // The last FIND read had an answer with a code: nothing there matched.
    bool findRefused() const { return m_findRefused; }

private:
    bool addRecord(ListingRecord record, uint16_t mask, bool separateLibraries, HostItems &out);
    void reportListingCode(int16_t code, const std::string &pattern, bool *retry);
    void reportFindFailure();

    const FtxLink &m_link;
    HostDirUser &m_user;
    bool m_showHidden;
    std::optional<std::vector<uint8_t>> m_kept;
    int m_lastResult = 0;
    std::string m_refusalFolder; // the answer's text of the last refused listing
    bool m_findRefused = false;
};

// The session level from which DIR_READ listings are asked.
inline constexpr int kListingLevel = 2;

} // namespace transfer
