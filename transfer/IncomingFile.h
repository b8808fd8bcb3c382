// A file being received: written under a temporary name in the target folder and given its
// final name only when it arrived whole, so a broken transfer never leaves a short file behind.
// The temporary file is the file's part ("." name ".zmodem-part"), which carries the sender's
// time for the file: an interrupted transfer keeps it, and the next offer of the same file
// goes on from its end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <sys/types.h>

namespace transfer {

// A part an earlier transfer left in a folder.
struct LeftoverPart {
    std::string name;   // the file it belongs to
    std::string folder;
    uint64_t size;
    int64_t mtime;      // the sender's time for the file
};

class IncomingFile {
public:
    // Creates the temporary file in folder; nullptr with the reason in error when it cannot.
    // text: CR bytes are dropped and a SUB (0x1A) ends the file. mtime (0 when unknown) is the
    // sender's time for the file.
    static std::unique_ptr<IncomingFile> create(const std::string &folder, const std::string &name, bool text,
                                                int64_t mtime, std::string &error);
    // For the sender's append request: the temporary file starts as a copy of the file there
    // (when there is one), what arrives goes after it, and the commit puts the whole in the
    // file's place with the file's mode. Never kept for a resume.
    static std::unique_ptr<IncomingFile> appending(const std::string &folder, const std::string &name,
                                                   int64_t mtime, std::string &error);
    // The kept part of name when it belongs to the file the sender offers now (its time is
    // mtime, not 0, and it is no longer than length), opened to go on at its end; else nullptr.
    static std::unique_ptr<IncomingFile> resume(const std::string &folder, const std::string &name, int64_t mtime,
                                                uint64_t length);
    // A sink that counts what arrives and keeps nothing (a refused YMODEM file, which the
    // protocol cannot skip).
    static std::unique_ptr<IncomingFile> discard();
    // The parts kept in folder, by the name of their file.
    static std::vector<LeftoverPart> leftoverParts(const std::string &folder);
    static bool removePart(const LeftoverPart &part);
    // Bytes the folder's file system has free for us; nullopt when it cannot tell.
    static std::optional<uint64_t> freeSpace(const std::string &folder);
    ~IncomingFile();
    IncomingFile(const IncomingFile &) = delete;
    IncomingFile &operator=(const IncomingFile &) = delete;

    bool write(std::span<const uint8_t> data);
    // Bytes taken from the line (the protocol position), before any text conversion; for a
    // resumed file the part's length counts.
    uint64_t received() const { return m_received; }
    // The most the file may take from the line; write refuses more.
    void setLimit(uint64_t limit) { m_limit = limit; }
    uint64_t limit() const { return m_limit; }
    bool fits(size_t n) const { return n <= m_limit - std::min(m_limit, m_received); }
    // Gives the file its final name when expectedLength (if known) equals what arrived; sets
    // its time when mtime is not 0. replace: an existing file of that name is replaced, else the
    // commit fails (an appending file always replaces the file it copied). The file gets the
    // user's usual mode for new files. The temporary file is removed on every failure.
    bool commit(std::optional<uint64_t> expectedLength, int64_t mtime, bool replace,
                std::string &error);
    // The transfer broke off but what arrived is right: the part stays for a later resume
    // (a binary file whose sender gave its time, with data in it), else it is removed.
    void keepForResume();
    const std::string &finalPath() const { return m_finalPath; }

private:
    IncomingFile() = default;
    static std::unique_ptr<IncomingFile> open(const std::string &folder, const std::string &name, int64_t mtime);
    // A temporary file of a random name in the file's folder.
    bool createRandomTemp(std::string &error);
    bool copyFrom(int fd);
    void abandon();
    bool writeOut(const uint8_t *p, size_t n);
    bool flushBuffer();
    void stampTime();

    int m_fd = -1;
    std::string m_tempPath;
    std::string m_finalPath;
    bool m_text = false;
    bool m_ended = false; // text mode saw SUB
    bool m_namedPart = false; // the temporary file is the file's part, not a random name
    bool m_appending = false; // it holds the file there and replaces it
    mode_t m_mode = 0;        // the mode the commit gives; 0: the usual one for new files
    int64_t m_mtime = 0;
    uint64_t m_received = 0;
    uint64_t m_limit = UINT64_MAX;
    // Writes go out in large pieces: subpackets are only 1 KiB.
    std::vector<uint8_t> m_buffer;
    bool m_writeFailed = false;
};

} // namespace transfer
