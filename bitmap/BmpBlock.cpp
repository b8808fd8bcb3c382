// Checked reading of a bitmap file image's headers; see BmpBlock.h.
#include "bitmap/BmpBlock.h"

#include "platform/bytes.h"

namespace print {

namespace {

// Returning false here lets each check in CheckBmpBlock fail with a single return that also fills
// in the message.
bool bad(std::string &error, std::string text)
{
    error = std::move(text);
    return false;
}

std::string num(int64_t v) { return std::to_string(v); }

} // namespace

bool CheckBmpBlock(std::span<const uint8_t> data, BmpLayout &layout, std::string &error)
{
    if (data.size() < kBmpHeaders)
        return bad(error, num(int64_t(data.size())) + " bytes, shorter than the " + num(kBmpHeaders) +
                              " bytes of the bitmap headers");
    platform::LeReader in(data.first(kBmpHeaders));
    if (in.u8() != 'B' || in.u8() != 'M')
        return bad(error, "does not start with \"BM\"");
    // The fields collect in a local copy that reaches the caller at the very end, so a refused
    // block leaves layout as it was.
    BmpLayout l;
    l.blockSize = in.u32();
    in.skip(4); // reserved
    l.bitsOffset = in.u32();
    const uint32_t infoSize = in.u32();
    l.width = in.i32();
    l.height = in.i32();
    const uint16_t planes = in.u16();
    l.bitCount = in.u16();
    const uint32_t compression = in.u32();
    in.skip(12); // image size, resolutions
    const uint32_t coloursUsed = in.u32();

    // Once blockSize is known to lie within data, the checks below measure against it alone. Bytes
    // after it are allowed.
    if (l.blockSize < kBmpHeaders || l.blockSize > data.size() || l.blockSize > kMaxBmpBlock)
        return bad(error, "file-size field " + num(l.blockSize) + " does not fit the " +
                              num(int64_t(data.size())) + " bytes of the picture");
    // The sum is taken in 64 bits because a huge infoSize would wrap in 32 and pass. After this
    // check the 32-bit sum in the next one cannot wrap.
    if (infoSize < kBmpInfoHeader || uint64_t(kBmpFileHeader) + infoSize > l.blockSize)
        return bad(error, "info-header size " + num(infoSize) + " is not between 40 and the picture's size");
    if (l.bitsOffset < kBmpFileHeader + infoSize || l.bitsOffset > l.blockSize)
        return bad(error, "pixel offset " + num(l.bitsOffset) + " lies outside " + num(kBmpFileHeader + infoSize) +
                              ".." + num(l.blockSize));
    // INT32_MIN is refused because it has no positive counterpart, and CDib::Height negates a
    // negative height in 32 bits.
    if (l.width <= 0 || l.height == 0 || l.height == INT32_MIN)
        return bad(error, "size " + num(l.width) + " x " + num(l.height) + " is not a picture's size");
    if (planes != 1)
        return bad(error, "plane count " + num(planes) + " is not 1");
    if (compression != 0)
        return bad(error, "compression " + num(compression) + " is not uncompressed rows");
    switch (l.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        break;
    default:
        return bad(error, "bit count " + num(l.bitCount) + " is not a bitmap depth");
    }
    const uint32_t entries = BmpTableEntries(l.bitCount);
    if (coloursUsed > entries && entries)
        return bad(error, "colours-used field " + num(coloursUsed) + " exceeds the " + num(entries) + " colours of " +
                              num(l.bitCount) + " bits");
    // A colours-used field of 0 stands for the full table: 8 bits with a 40-byte info header give
    // 14 + 40 + 4 * 256 = 1078.
    const uint64_t tableEnd = uint64_t(kBmpFileHeader) + infoSize + 4ull * (coloursUsed ? coloursUsed : entries);
    if (tableEnd > l.bitsOffset)
        return bad(error, "colour table ends at " + num(int64_t(tableEnd)) + ", past the pixel offset " +
                              num(l.bitsOffset));
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
    // 12 bytes.
    const uint64_t rowLength = (uint64_t(l.width) * l.bitCount + 31) / 32 * 4;
    const uint64_t rows = l.height < 0 ? -int64_t(l.height) : l.height;
    const uint64_t end = l.bitsOffset + rowLength * rows;
    if (end > l.blockSize)
        return bad(error, num(int64_t(rows)) + " rows of " + num(int64_t(rowLength)) + " bytes from offset " +
                              num(l.bitsOffset) + " end past the picture's " + num(l.blockSize) + " bytes");
    // The cast loses nothing, since at least one row of this length fits in blockSize.
    l.rowLength = uint32_t(rowLength);
    layout = l;
    return true;
}

} // namespace print
