// An AVI file of Motion-JPEG frames, written frame by frame: the RIFF "AVI " form with one
// video stream ("vids", "MJPG"), the frames as "00dc" chunks in the "movi" list and an "idx1"
// index. Headers carry their counts once the file is closed. The file is created new (never
// over an existing one, never through a link); a writer closed without Close removes it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace media {

class MjpegAviWriter {
public:
    MjpegAviWriter() = default;
    ~MjpegAviWriter();
    MjpegAviWriter(const MjpegAviWriter &) = delete;
    MjpegAviWriter &operator=(const MjpegAviWriter &) = delete;

    // False with Error() when the file exists, is a link, or cannot be made.
    bool Open(const std::filesystem::path &file, uint32_t width, uint32_t height, uint32_t framesPerSecond);
    // One complete JPEG picture of the stream's size.
    bool AddFrame(std::span<const uint8_t> jpeg);
    // Writes the index and the counts; the file is complete.
    bool Close();

    bool IsOpen() const { return m_file != nullptr; }
    uint32_t Frames() const { return uint32_t(m_index.size()); }
    const std::string &Error() const { return m_strError; }

private:
    struct IndexEntry {
        uint32_t offset, size;
    };

    bool Fail(const std::string &why);
    bool Write(std::span<const uint8_t> bytes);
    bool Patch(long at, uint32_t value);
    void Discard();

    std::FILE *m_file = nullptr;
    std::filesystem::path m_path;
    std::vector<IndexEntry> m_index;
    uint32_t m_maxFrame = 0;
    uint64_t m_moviSize = 4; // the "movi" list type
    std::string m_strError;
};

} // namespace media
