// A PCM wave file held in memory: read from and written to RIFF "WAVE" files, and edited the
// way a recording edits it (insert or overwrite at a position in milliseconds).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace media {

struct WaveFormat {
    uint16_t channels = 1;
    uint32_t sampleRate = 11025;
    uint16_t bitsPerSample = 8;

    uint32_t blockAlign() const { return uint32_t(channels) * ((bitsPerSample + 7) / 8); }
    uint32_t bytesPerSecond() const { return sampleRate * blockAlign(); }
};

class WaveBuffer {
public:
    WaveBuffer() = default;
    explicit WaveBuffer(WaveFormat format) : m_format(format) {}

    // Reads a PCM wave file; false with `error` naming the fault (no RIFF header, a chunk
    // past the end, a compressed format ...).
    bool load(const std::string &path, std::string &error);
    bool load(std::span<const uint8_t> file, std::string &error);
    // Writes the file whole to a new temporary file and renames it, so a failed save leaves the
    // old file as it was and a link at the name is replaced, never written through.
    bool save(const std::string &path, std::string &error) const;
    std::vector<uint8_t> fileBytes() const;

    const WaveFormat &format() const { return m_format; }
    const std::vector<uint8_t> &samples() const { return m_samples; }
    uint32_t lengthMs() const;
    // The byte offset of a time, on a sample frame, at most the end.
    size_t offsetOf(uint32_t ms) const;

    void insert(uint32_t atMs, std::span<const uint8_t> pcm);
    void overwrite(uint32_t atMs, std::span<const uint8_t> pcm);

private:
    WaveFormat m_format;
    std::vector<uint8_t> m_samples;
};

} // namespace media
