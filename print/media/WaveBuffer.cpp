/*
 * Parses a RIFF WAVE image into a format and a block of raw samples, edits that block in memory
 * and writes it back behind a plain 44-byte header. Loading by path only fetches the bytes; the
 * span overload does the parsing and checking, and save gets its bytes from fileBytes. The sample
 * block stays a whole number of frames: loading and both edits drop a trailing partial frame, and
 * offsetOf lands on a frame boundary or the end.
 */
#include "print/media/WaveBuffer.h"

#include "platform/bytes.h"
#include "platform/filedescriptor.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <unistd.h>

namespace media {

namespace {

// The largest file we read into memory: about 100 minutes of CD-quality sound.
constexpr size_t kMaxWaveBytes = size_t(1) << 30;
constexpr uint16_t kFormatPcm = 1;

// Stores the message and returns false, so a check can report and leave in one statement.
bool fail(std::string &error, std::string text)
{
    error = std::move(text);
    return false;
}

} // namespace

bool WaveBuffer::load(const std::string &path, std::string &error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(error, "wave file " + path + ": cannot be opened");
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // tellg gives -1 when the end cannot be found; that and sizes above the limit are refused
    // before memory is allocated.
    if (size < 0 || size_t(size) > kMaxWaveBytes)
        return fail(error, "wave file " + path + ": too large");
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!in)
        return fail(error, "wave file " + path + ": read error");
    if (!load(bytes, error)) {
        error = "wave file " + path + ": " + error;
        return false;
    }
    return true;
}

// Walks the chunks up to the first data chunk. m_format changes as soon as a good format chunk is
// met, m_samples only on success.
bool WaveBuffer::load(std::span<const uint8_t> file, std::string &error)
{
    platform::LeReader r(file);
    const std::string riff = r.text(4);
    // The RIFF size is read past, not compared: the walk is bounded by the bytes really present.
    r.u32();
    const std::string wave = r.text(4);
    if (!r.ok() || riff != "RIFF" || wave != "WAVE")
        return fail(error, "no RIFF WAVE header");
    bool haveFormat = false;
    while (r.remaining() >= 8) {
        const size_t at = r.pos();
        const std::string id = r.text(4);
        const uint32_t size = r.u32();
        // With 44 bytes in all, a chunk at offset 12 has 24 left after its 8-byte header, so a
        // size of 25 is refused.
        if (size > r.remaining())
            return fail(error, "chunk '" + id + "' at offset " + std::to_string(at) + " runs past the end (" +
                                   std::to_string(size) + " bytes, " + std::to_string(r.remaining()) + " left)");
        auto body = r.bytes(size);
        // RIFF pads odd chunks to an even length; the min accepts a last chunk that lacks its pad
        // byte.
        if (size & 1)
            r.skip(std::min<size_t>(1, r.remaining()));
        if (id == "fmt ") {
            platform::LeReader f(body);
            const uint16_t tag = f.u16();
            WaveFormat fmt;
            fmt.channels = f.u16();
            fmt.sampleRate = f.u32();
            // Byte rate and block size are skipped, since WaveFormat derives both from the other
            // fields.
            f.u32();
            f.u16();
            fmt.bitsPerSample = f.u16();
            if (!f.ok())
                return fail(error, "format chunk of " + std::to_string(size) + " bytes is too short");
            if (tag != kFormatPcm)
                return fail(error, "format " + std::to_string(tag) + " is not PCM");
            // These bounds keep blockAlign between 1 and 32, so the divisions by it are defined
            // and bytesPerSecond fits 32 bits.
            if (fmt.channels == 0 || fmt.channels > 8 || fmt.sampleRate == 0 || fmt.sampleRate > 384000 ||
                (fmt.bitsPerSample != 8 && fmt.bitsPerSample != 16 && fmt.bitsPerSample != 24 &&
                 fmt.bitsPerSample != 32))
                return fail(error, "unsupported PCM layout (" + std::to_string(fmt.channels) + " channels, " +
                                       std::to_string(fmt.sampleRate) + " Hz, " +
                                       std::to_string(fmt.bitsPerSample) + " bits)");
            m_format = fmt;
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return fail(error, "data chunk before the format chunk");
            m_samples.assign(body.begin(), body.end());
            // Needs the format for the frame size: in 16-bit stereo (4 bytes a frame) 1003 bytes
            // become 1000.
            m_samples.resize(m_samples.size() - m_samples.size() % m_format.blockAlign());
            return true;
        }
    }
    return fail(error, haveFormat ? "no data chunk" : "no format chunk");
}

std::vector<uint8_t> WaveBuffer::fileBytes() const
{
    std::vector<uint8_t> out(44 + m_samples.size());
    uint8_t *p = out.data();
    std::copy_n("RIFF", 4, p);
    // 36 is the header after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's head.
    platform::storeLe32(p + 4, uint32_t(36 + m_samples.size()));
    std::copy_n("WAVEfmt ", 8, p + 8);
    platform::storeLe32(p + 16, 16);
    platform::storeLe16(p + 20, kFormatPcm);
    platform::storeLe16(p + 22, m_format.channels);
    platform::storeLe32(p + 24, m_format.sampleRate);
    platform::storeLe32(p + 28, m_format.bytesPerSecond());
    platform::storeLe16(p + 32, uint16_t(m_format.blockAlign()));
    platform::storeLe16(p + 34, m_format.bitsPerSample);
    std::copy_n("data", 4, p + 36);
    platform::storeLe32(p + 40, uint32_t(m_samples.size()));
    std::copy(m_samples.begin(), m_samples.end(), p + 44);
    return out;
}

bool WaveBuffer::save(const std::string &path, std::string &error) const
{
    // A fresh temporary file of our own (never an existing one, never through a link), renamed
    // over the name: a link standing there is replaced, not followed.
    std::string temp = path + ".XXXXXX";
    // mkstemp writes the real name into temp, which the unlink and rename below rely on.
    const platform::Fd fd(::mkstemp(temp.data()));
    if (!fd)
        return fail(error, "wave file " + path + ": cannot be written");
    const auto bytes = fileBytes();
    // write may take fewer bytes than asked, so it goes on from where it stopped.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::unlink(temp.c_str());
            return fail(error, "wave file " + path + ": cannot be written");
        }
        done += size_t(n);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return fail(error, "wave file " + path + ": cannot be replaced");
    }
    return true;
}

uint32_t WaveBuffer::lengthMs() const
{
    // The product is 64-bit, as 32 bits would overflow past about 4 MB. At 11025 Hz, 8-bit mono,
    // 22050 bytes give 2000 ms.
    return uint32_t(uint64_t(m_samples.size()) * 1000 / m_format.bytesPerSecond());
}

size_t WaveBuffer::offsetOf(uint32_t ms) const
{
    // Rounds to frames before turning to bytes: 15 ms of 44100 Hz 16-bit stereo is 661 frames,
    // byte 2644, where the byte rate would give 2646, inside a frame.
    const uint64_t frames = uint64_t(ms) * m_format.sampleRate / 1000;
    return size_t(std::min<uint64_t>(frames * m_format.blockAlign(), m_samples.size()));
}

// Later samples move back; a time past the end appends. The data must not point into m_samples,
// which may be reallocated.
void WaveBuffer::insert(uint32_t atMs, std::span<const uint8_t> pcm)
{
    const size_t at = offsetOf(atMs);
    m_samples.insert(m_samples.begin() + std::ptrdiff_t(at), pcm.begin(),
                     pcm.begin() + std::ptrdiff_t(pcm.size() - pcm.size() % m_format.blockAlign()));
}

void WaveBuffer::overwrite(uint32_t atMs, std::span<const uint8_t> pcm)
{
    const size_t at = offsetOf(atMs);
    const size_t n = pcm.size() - pcm.size() % m_format.blockAlign();
    // Grows only by what reaches past the end: 200 bytes at offset 900 of 1000 make 1100.
    if (at + n > m_samples.size())
        m_samples.resize(at + n);
    std::copy_n(pcm.begin(), n, m_samples.begin() + std::ptrdiff_t(at));
}

} // namespace media
