// The MJPEG AVI writer; see MjpegAviWriter.h. Layout after the AVI file format of the Video for
// Windows documentation: little-endian chunks, each padded to an even size.
#include "print/media/MjpegAviWriter.h"

#include "platform/bytes.h"
#include "platform/pathchecks.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace media {

namespace {

// Offsets of the fields completed at the end, from the file's start.
constexpr long kRiffSizeAt = 4, kTotalFramesAt = 48, kStreamLengthAt = 140, kMoviSizeAt = 216;
constexpr long kMoviTypeAt = 220; // idx1 offsets count from the "movi" type
constexpr uint32_t kAvifHasIndex = 0x10, kAviifKeyframe = 0x10;
// AVI files are RIFF forms of 32-bit sizes.
constexpr uint64_t kMaxFile = 0xFFFFFFF0u;

// Collects little-endian fields in memory; each adder returns the object so that a chunk can be
// written as one chain.
class Bytes {
public:
    // Copies exactly four characters without a terminator, so shorter codes need their trailing
    // space, as in "AVI ".
    Bytes &fourcc(const char *code)
    {
        m_bytes.insert(m_bytes.end(), code, code + 4);
        return *this;
    }
    Bytes &u32(uint32_t v)
    {
        uint8_t b[4];
        platform::storeLe32(b, v);
        m_bytes.insert(m_bytes.end(), b, b + 4);
        return *this;
    }
    Bytes &u16(uint16_t v)
    {
        uint8_t b[2];
        platform::storeLe16(b, v);
        m_bytes.insert(m_bytes.end(), b, b + 2);
        return *this;
    }
    std::span<const uint8_t> span() const { return m_bytes; }
    size_t size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace

// A film that was not closed is deleted here; after a successful Close there is no open file and
// the finished film stays.
MjpegAviWriter::~MjpegAviWriter() { Discard(); }

// Ends the whole film, not just the step that failed: the file is closed and removed, and m_file
// becomes null. Callers must return at once, since Write and Patch need an open file.
bool MjpegAviWriter::Fail(const std::string &why)
{
    m_strError = m_path.string() + ": " + why;
    Discard();
    return false;
}

void MjpegAviWriter::Discard()
{
    if (!m_file)
        return;
    std::fclose(m_file);
    m_file = nullptr;
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
}

bool MjpegAviWriter::Open(const std::filesystem::path &file, uint32_t width, uint32_t height, uint32_t framesPerSecond)
{
    Discard();
    m_path = file;
    m_index.clear();
    m_maxFrame = 0;
    // Counts the "movi" type itself, so the first frame's index offset is 4.
    m_moviSize = 4;
    // The stream header stores width and height in 16 bits, and a rate of 0 would divide by zero
    // below.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || framesPerSecond == 0)
        return Fail("a stream of " + std::to_string(width) + " x " + std::to_string(height) + " at " +
                    std::to_string(framesPerSecond) + " frames a second");
    const int fd = platform::CreateNewFile(file);
    if (fd < 0) {
        m_strError = file.string() + ": " + std::strerror(errno);
        return false;
    }
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        ::close(fd);
        return Fail(std::strerror(errno));
    }
    Bytes h;
    // Sizes and counts known only at the end are written as 0 here and filled in by Close.
    h.fourcc("RIFF").u32(0).fourcc("AVI ");
    h.fourcc("LIST").u32(192).fourcc("hdrl");
    // The frame time is in whole microseconds, so 25 frames a second give 40000.
    h.fourcc("avih").u32(56).u32(1000000 / framesPerSecond).u32(0).u32(0).u32(kAvifHasIndex).u32(0).u32(0).u32(1)
        .u32(0).u32(width).u32(height).u32(0).u32(0).u32(0).u32(0);
    h.fourcc("LIST").u32(116).fourcc("strl");
    h.fourcc("strh").u32(56).fourcc("vids").fourcc("MJPG").u32(0).u16(0).u16(0).u32(0).u32(1).u32(framesPerSecond)
        .u32(0).u32(0).u32(0).u32(0xFFFFFFFFu).u32(0).u16(0).u16(0).u16(uint16_t(width)).u16(uint16_t(height));
    h.fourcc("strf").u32(40).u32(40).u32(width).u32(height).u16(1).u16(24).fourcc("MJPG").u32(width * height * 3)
        .u32(0).u32(0).u32(0).u32(0);
    h.fourcc("LIST").u32(0).fourcc("movi");
    // Ties the offset constants to the header just built: a field added or dropped would make
    // Close patch the wrong places.
    if (h.size() != size_t(kMoviTypeAt) + 4)
        return Fail("header layout");
    return Write(h.span());
}

bool MjpegAviWriter::Write(std::span<const uint8_t> bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        return Fail(std::string("write: ") + std::strerror(errno));
    return true;
}

bool MjpegAviWriter::AddFrame(std::span<const uint8_t> jpeg)
{
    if (!m_file)
        return false;
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return Fail("frame " + std::to_string(Frames()) + " is not a JPEG picture");
    // Chunks take an even number of bytes, but the chunk header and the index keep the true size.
    // A picture of 1001 bytes uses 1002, so after a first frame m_moviSize goes from 4 to 4 + 8 +
    // 1002 = 1014.
    const uint64_t padded = jpeg.size() + (jpeg.size() & 1);
    // Adds up the finished file with this frame, including 16 index bytes per frame and the index
    // header, so Close still has room for the index.
    if (kMoviTypeAt + m_moviSize + 8 + padded + 16 * (m_index.size() + 1) + 8 > kMaxFile)
        return Fail("the film would exceed the 4 GiB of an AVI file");
    m_index.push_back({uint32_t(m_moviSize), uint32_t(jpeg.size())});
    Bytes head;
    head.fourcc("00dc").u32(uint32_t(jpeg.size()));
    if (!Write(head.span()) || !Write(jpeg))
        return false;
    if (jpeg.size() & 1) {
        const uint8_t pad = 0;
        if (!Write({&pad, 1}))
            return false;
    }
    m_moviSize += 8 + padded;
    m_maxFrame = std::max(m_maxFrame, uint32_t(jpeg.size()));
    return true;
}

// Moves the file position, so everything that is appended must be written before the first patch.
bool MjpegAviWriter::Patch(long at, uint32_t value)
{
    uint8_t b[4];
    platform::storeLe32(b, value);
    if (std::fseek(m_file, at, SEEK_SET) != 0)
        return Fail("seek");
    return Write(b);
}

bool MjpegAviWriter::Close()
{
    if (!m_file)
        return false;
    Bytes index;
    index.fourcc("idx1").u32(uint32_t(16 * m_index.size()));
    for (const IndexEntry &e : m_index)
        index.fourcc("00dc").u32(kAviifKeyframe).u32(e.offset).u32(e.size);
    if (!Write(index.span()))
        return false;
    // One frame of 1001 bytes gives 220 + 1014 + 24 = 1258. The RIFF size leaves out its own
    // 8-byte header and becomes 1250.
    const uint64_t end = kMoviTypeAt + m_moviSize + index.size();
    const uint32_t frames = Frames();
    // The chain must stop at the first failure, because a failed Patch has already closed the
    // file.
    if (!Patch(kRiffSizeAt, uint32_t(end - 8)) || !Patch(kTotalFramesAt, frames) || !Patch(kStreamLengthAt, frames) ||
        !Patch(kMoviSizeAt, uint32_t(m_moviSize)) || !Patch(kTotalFramesAt + 12, m_maxFrame) ||
        !Patch(kStreamLengthAt + 4, m_maxFrame))
        return false;
    // The flush comes first, since fsync covers only what has left the stdio buffer.
    if (std::fflush(m_file) != 0 || ::fsync(::fileno(m_file)) != 0)
        return Fail(std::string("write: ") + std::strerror(errno));
    std::fclose(m_file);
    m_file = nullptr;
    return true;
}

} // namespace media
