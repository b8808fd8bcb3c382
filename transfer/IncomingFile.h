// A file being received: written under a temporary name in the target folder and given its
// final name only when it arrived whole, so a broken transfer never leaves a short file behind.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace transfer {

class IncomingFile {
public:
    // Creates the temporary file in folder; nullptr with the reason in error when it cannot.
    // text: CR bytes are dropped and a SUB (0x1A) ends the file.
    static std::unique_ptr<IncomingFile> create(const std::string &folder, const std::string &name,
                                                bool text, std::string &error);
    // A sink that counts what arrives and keeps nothing (a refused YMODEM file, which the
    // protocol cannot skip).
    static std::unique_ptr<IncomingFile> discard();
    ~IncomingFile();
    IncomingFile(const IncomingFile &) = delete;
    IncomingFile &operator=(const IncomingFile &) = delete;

    bool write(std::span<const uint8_t> data);
    // Bytes taken from the line (the protocol position), before any text conversion.
    uint64_t received() const { return m_received; }
    // Gives the file its final name when expectedLength (if known) equals what arrived; sets
    // its time when mtime is not 0. replace: an existing file of that name is replaced, else the
    // commit fails. The temporary file is removed on every failure.
    bool commit(std::optional<uint64_t> expectedLength, int64_t mtime, bool replace,
                std::string &error);
    const std::string &finalPath() const { return m_finalPath; }

private:
    IncomingFile() = default;
    void abandon();
    bool writeOut(const uint8_t *p, size_t n);
    bool flushBuffer();

    int m_fd = -1;
    std::string m_tempPath;
    std::string m_finalPath;
    bool m_text = false;
    bool m_ended = false; // text mode saw SUB
    uint64_t m_received = 0;
    // Writes go out in large pieces: subpackets are only 1 KiB.
    std::vector<uint8_t> m_buffer;
    bool m_writeFailed = false;
};

} // namespace transfer
