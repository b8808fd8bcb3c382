// The host's file service for the cycle test host, written from the file requests' wire
// records: files by host name ("DIR/NAME.EXT:D", the drive letter a folder of the store's
// root, '/' between folders), one open file per host process, sequential READ with block
// numbers, WRITE, READBLOCK and WRITEBLOCK by offset (on a serial line READBLOCK streams every
// block of the length asked for after the one request), FILEEXIST with the checksum of a file's
// start, the TCP_READ and TCP_WRITE streams, DIR_READ into a listing file of drive and entry
// records (a pattern's last name matches entries, mask 0x20 lists the drives), FIND and FIND_NEXT
// by search value (files, folders, drives, the current folder),
// CREATE (files and folders), CLOSE with the file's date, ERASE, APPEND and CMD_EXEC. Fault
// scripts make one request misbehave. No work-station code is used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sessiontest {

class HostFileStore {
public:
    enum class Fault {
        WrongBlock,     // the next READ or WRITE answers another block number
        Silence,        // the next request of the command goes unanswered
        Mute,           // every request of the command goes unanswered until cleared
        ErrorCode,      // the next request of the command answers the code
        CloseMidStream, // TCP_READ: half the data, then the connection closes
        Stall,          // TCP_READ: half the data, then nothing until the client's notice
        ExtraBytes,     // TCP_READ: the data, then bytes nobody asked for
        NoticeMidWrite, // TCP_WRITE: after half the data, a notice with the code
        CutStream,      // READBLOCK on a serial line: the stream breaks off halfway
    };

    explicit HostFileStore(std::filesystem::path root);

    // The fault for the next request of the command (a code for ErrorCode and NoticeMidWrite).
    void script(int16_t command, Fault fault, int16_t code = 0);
    void clearScripts();
    // Where the store keeps a host file (an empty path for a name it refuses).
    std::filesystem::path pathOf(const std::string &hostName) const;
    std::vector<std::string> commandsRun() const;
    // Listings then also name "." and ".." in every folder, as some hosts do.
    void listDotEntries(bool on);

    // What the connection does for a stream after the answer.
    struct Link {
        std::function<bool(std::span<const uint8_t>)> send; // false when the link is gone
        // Waits up to ms for bytes from the work station; a notice's code, or nullopt (none,
        // or the link closed: closed says which).
        std::function<std::optional<int16_t>(int ms, bool &closed)> notice;
        std::function<void()> close;
    };
    struct Reply {
        bool handled = false;                  // a file request
        std::optional<std::vector<uint8_t>> answer; // none: silence
        // TCP_READ: the stream to run once the answer went out.
        std::function<void(Link &)> stream;
        // TCP_WRITE: how many raw bytes follow, what takes them, and the final answer.
        uint32_t rawExpected = 0;
        std::function<void(std::span<const uint8_t>)> rawSink;
        std::function<std::vector<uint8_t>()> rawDone;
        // NoticeMidWrite: after this many raw bytes the host sends a notice with the code.
        std::optional<std::pair<uint32_t, int16_t>> noticeAfter;
        // READBLOCK on a serial line: the answers that follow unasked, block after block.
        std::vector<std::vector<uint8_t>> streamed;
    };
    Reply answer(int16_t command, const std::vector<uint8_t> &request, bool serialLine = false);

private:
    struct OpenFile {
        std::filesystem::path path;
        std::string hostName;
        int fd = -1;
        bool writing = false;
        int16_t nextBlock = 0;
        uint64_t position = 0;
    };
    struct Find {
        std::vector<std::filesystem::directory_entry> entries;
        std::vector<std::string> drives;
        bool current = false;
        size_t next = 0;
    };
    // The entries of a pattern's folder that its last name matches; none for a missing folder.
    std::optional<std::vector<std::filesystem::directory_entry>> matching(const std::string &pattern) const;
    // The drives are the one-letter folders of the root.
    std::vector<std::string> driveNames() const;
    std::vector<uint8_t> driveRecords() const;
    static void appendEntryRecord(std::vector<uint8_t> &out, const std::filesystem::directory_entry &e);
    static uint8_t kindOf(const std::filesystem::directory_entry &e);
    std::optional<std::pair<Fault, int16_t>> takeFault(int16_t command);
    OpenFile *open(uint16_t process);
    void closeFile(uint16_t process);
    std::vector<uint8_t> fileRecord(int16_t rc, const std::filesystem::path &path, size_t size) const;
    std::vector<uint8_t> findAnswer(Find &f);

    std::filesystem::path m_root;
    mutable std::mutex m_mutex;
    std::map<int16_t, std::pair<Fault, int16_t>> m_faults;
    std::map<uint16_t, OpenFile> m_open;
    std::map<uint16_t, Find> m_finds;
    std::vector<std::string> m_commands;
    unsigned m_listings = 0;
    bool m_dotEntries = false;
};

} // namespace sessiontest
