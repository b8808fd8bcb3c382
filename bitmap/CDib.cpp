// The bitmap file image in memory: making, loading, saving, drawing and the archive form; see
// CDib.h. Rotation is in DibRotate.cpp, colour counting and whitening in DibColours.cpp.
#include "bitmap/CDib.h"

#include "platform/atomicfile.h"
#include "platform/bytes.h"
#include "platform/resources.h"
#include "bitmap/BmpBlock.h"
#include "bitmap/DibStrings.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <fstream>
#include <istream>
#include <ostream>

namespace print {

namespace {

// The 16 colours of a 4-bit picture: the terminal's IRGB colours.
constexpr std::array<QRgb, 16> kIrgbColours = {
    0xFF000000, 0xFF000080, 0xFF008000, 0xFF008080, 0xFF800000, 0xFF800080, 0xFF808000, 0xFFC0C0C0,
    0xFF404040, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF, 0xFFFF0000, 0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF};

// The source picture in the layout of the rows to write, and its colour table.
QImage imageForDepth(const QImage &source, int bitCount)
{
    switch (bitCount) {
    case 1:
        return source.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    case 4:
        // The result holds one byte per pixel, an index into the 16 colours; storeRow packs two of
        // them into each byte.
        return source.convertToFormat(QImage::Format_Indexed8, QList<QRgb>(kIrgbColours.begin(), kIrgbColours.end()),
                                      Qt::ThresholdDither);
    case 8:
        return source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    case 16:
        return source.convertToFormat(QImage::Format_RGB555);
    case 24:
        return source.convertToFormat(QImage::Format_RGB888);
    default:
        return source.convertToFormat(QImage::Format_RGB32);
    }
}

// One row of the picture in the bitmap's byte order.
void storeRow(const QImage &image, int y, int bitCount, uint8_t *out)
{
    const uint8_t *in = image.constScanLine(y);
    const int width = image.width();
    switch (bitCount) {
    case 1: // Format_Mono is MSB first, as a bitmap row is
        std::copy_n(in, (width + 7) / 8, out);
        break;
    case 4:
        // The left pixel takes the high half of the byte: indices 3 and 10 become 0x3A. The OR
        // needs a row that starts as zeros, which the constructor's fresh block provides.
        for (int x = 0; x < width; ++x)
            out[x / 2] |= uint8_t((in[x] & 0x0F) << (x % 2 ? 0 : 4));
        break;
    case 8:
        std::copy_n(in, width, out);
        break;
    case 16:
        for (int x = 0; x < width; ++x)
            platform::storeLe16(out + 2 * x, reinterpret_cast<const uint16_t *>(in)[x]);
        break;
    case 24:
        // Format_RGB888 stores red first and a bitmap row stores blue first, so the outer two
        // bytes change places.
        for (int x = 0; x < width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
        break;
    default:
        // Little-endian storing puts the bytes in the order blue, green, red, and the mask leaves
        // the fourth byte 0 in place of the alpha.
        for (int x = 0; x < width; ++x)
            platform::storeLe32(out + 4 * x, reinterpret_cast<const QRgb *>(in)[x] & 0x00FFFFFF);
        break;
    }
}

// The depth when the caller's bit count is not taken as it stands. An 8-bit or 1-bit source
// becomes 32 bits here, so its colours need no table.
int sourceDepth(const QImage &source)
{
    switch (source.depth()) {
    case 16:
    case 24:
        return source.depth();
    default:
        return 32;
    }
}

} // namespace

CDib::CDib(const QImage &source, int bitCount)
{
    if (source.isNull())
        return;
    // A request for 16 or 32 also comes through here, so 16 asked of a 32-bit source still gives
    // 32.
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        bitCount = sourceDepth(source);
    const QImage image = imageForDepth(source, bitCount);
    const uint32_t entries = BmpTableEntries(uint32_t(bitCount));
    const uint32_t rowLength = BmpRowLength(uint32_t(image.width()), uint32_t(bitCount));
    const uint32_t bitsOffset = kBmpHeaders + 4 * entries;
    // A 24-bit picture of 3 x 2 has rows of 12 bytes from offset 54, 78 bytes in all. The product
    // is taken in 64 bits so that an oversized picture reaches the limit check unwrapped.
    const uint64_t size = bitsOffset + uint64_t(rowLength) * uint32_t(image.height());
    if (size > kMaxBmpBlock) {
        Fail(kDibNoMemory, "a picture of " + std::to_string(size) + " bytes");
        return;
    }
    // The vector starts as zeros, and the fields not written below rely on it: compression 0 means
    // plain rows, and colours used 0 means the full table that bitsOffset leaves room for. Row
    // padding stays 0 too.
    std::vector<uint8_t> block(size);
    uint8_t *p = block.data();
    p[0] = 'B';
    p[1] = 'M';
    platform::storeLe32(p + 2, uint32_t(size));
    platform::storeLe32(p + 10, bitsOffset);
    platform::storeLe32(p + 14, kBmpInfoHeader);
    platform::storeLe32(p + 18, uint32_t(image.width()));
    // A positive height declares the rows bottom-up, which the row loop below must match.
    platform::storeLe32(p + 22, uint32_t(image.height()));
    platform::storeLe16(p + 26, 1);
    platform::storeLe16(p + 28, uint16_t(bitCount));
    platform::storeLe32(p + 34, uint32_t(size - bitsOffset));
    const QList<QRgb> table = image.colorTable();
    // The image may have fewer colours than the depth allows; the remaining entries stay black.
    for (uint32_t i = 0; i < entries && i < uint32_t(table.size()); ++i)
        platform::storeLe32(p + kBmpHeaders + 4 * i, table[i] & 0x00FFFFFF);
    for (int y = 0; y < image.height(); ++y) // bottom row first
        storeRow(image, y, bitCount, p + bitsOffset + size_t(image.height() - 1 - y) * rowLength);
    // A block made here passes the same check as a loaded one, and Adopt also sets m_nBitCount.
    Adopt(std::move(block));
}

bool CDib::Fail(unsigned id, const std::string &detail)
{
    // The program's text of the number says what went wrong, the detail where.
    const std::string_view text = id ? platform::resources::text(id) : std::string_view();
    // With id 0, or a number that has no text, the detail stands alone. The block is not touched
    // here, so callers that must end up empty call Clear themselves.
    m_strError = text.empty() ? detail : std::string(text) + ": " + detail;
    return false;
}

// Takes over a block once its headers have passed CheckBmpBlock. The accessors below depend on
// this: they read the width, height and pixel offset straight from fixed places in m_block. A
// refused block leaves the object empty.
bool CDib::Adopt(std::vector<uint8_t> block, const std::string &source)
{
    BmpLayout layout;
    std::string error;
    if (!CheckBmpBlock(block, layout, error)) {
        Clear();
        return Fail(kDibNotBitmap, source.empty() ? error : source + ": " + error);
    }
    // Cutting the block to its file-size field keeps trailing bytes out of what Block, WriteToFile
    // and Store give out.
    block.resize(layout.blockSize);
    m_block = std::move(block);
    m_nBitCount = layout.bitCount;
    m_ColourCounts.clear();
    return true;
}

bool CDib::Load(const std::filesystem::path &fileName)
{
    // Clearing first means that every failure below leaves an empty object, not the previous
    // picture.
    Clear();
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        return false;
    std::error_code ec;
    const uint64_t length = std::filesystem::file_size(fileName, ec);
    if (ec)
        return false;
    // The limit is tested before the buffer is allocated. An empty file passes here and is refused
    // by Adopt as shorter than the headers.
    if (length > kMaxBmpBlock)
        return Fail(kDibNoMemory, fileName.string() + ": " + std::to_string(length) + " bytes");
    std::vector<uint8_t> bytes(length);
    if (!file.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(length)))
        return Fail(kDibShortRead, fileName.string() + ": fewer than " + std::to_string(length) + " bytes read");
    return Adopt(std::move(bytes), fileName.string());
}

bool CDib::LoadFromMemory(std::span<const uint8_t> data)
{
    // The span must not be this object's own Block(), because its memory is given up here before
    // the bytes are copied.
    Clear();
    // Cutting the input bounds the copy and loses no acceptable picture, since a file-size field
    // above this limit is refused anyway.
    if (data.size() > kMaxBmpBlock)
        data = data.first(kMaxBmpBlock);
    return Adopt(std::vector<uint8_t>(data.begin(), data.end()));
}

bool CDib::WriteToFile(const std::filesystem::path &fileName)
{
    if (IsEmpty())
        return false;
    // A failed save arrives as an exception and leaves as false with a message; m_block is
    // unchanged either way.
    try {
        platform::saveFileAtomically(
            fileName, std::string_view(reinterpret_cast<const char *>(m_block.data()), m_block.size()));
    } catch (const platform::FileSaveError &e) {
        return Fail(0, std::string(kDibWriteError) + ": " + e.what());
    }
    return true;
}

QImage CDib::MakeBitmap(QSize &size) const
{
    size = QSize(0, 0);
    if (IsEmpty())
        return {};
    QImage image;
    // The block is decoded anew on each call, so Draw and Stretch each pay for a full decode. The
    // cast to int fits because Adopt keeps no block above kMaxBmpBlock.
    image.loadFromData(m_block.data(), int(m_block.size()), "BMP");
    if (!image.isNull())
        size = image.size();
    return image;
}

bool CDib::Draw(QPainter &painter, int x, int y) const
{
    QSize size;
    const QImage image = MakeBitmap(size);
    if (image.isNull())
        return false;
    painter.drawImage(x, y, image);
    return true;
}

bool CDib::Stretch(QPainter &painter, int x, int y, int width, int height) const
{
    QSize size;
    const QImage image = MakeBitmap(size);
    if (image.isNull())
        return false;
    // The picture fills the rectangle exactly, so keeping its proportions is up to the caller.
    painter.drawImage(QRect(x, y, width, height), image);
    return true;
}

int CDib::Width() const { return IsEmpty() ? 0 : int32_t(platform::loadLe32(m_block.data() + 18)); }

int CDib::Height() const
{
    if (IsEmpty())
        return 0;
    const int32_t h = int32_t(platform::loadLe32(m_block.data() + 22));
    return h < 0 ? -h : h;
}

// There is no test for an empty block here. Rotation and colour counting look at m_nBitCount
// first, which is 0 when the object is empty, and return before they get this far.
size_t CDib::BitsOffset() const { return platform::loadLe32(m_block.data() + 10); }

uint32_t CDib::RowLength() const { return BmpRowLength(uint32_t(Width()), uint32_t(m_nBitCount)); }

bool CDib::GetSize(int *width, int *height) const
{
    // An empty object leaves both outputs as they were. Either pointer may be null when just one
    // side is wanted.
    if (IsEmpty())
        return false;
    if (width)
        *width = Width();
    if (height)
        *height = Height();
    return true;
}

void CDib::Clear()
{
    m_block.clear();
    m_block.shrink_to_fit();
    // A bit count of 0 makes rotation and whitening refuse the empty object. The last error
    // message is kept.
    m_nBitCount = 0;
    m_ColourCounts.clear();
}

void CDib::Store(std::ostream &archive) const
{
    // An empty object writes just these six bytes with size 0, which Restore reads back as an
    // empty object. Write failures show in the stream's state.
    uint8_t head[6];
    platform::storeLe16(head, kArchiveTag);
    platform::storeLe32(head + 2, uint32_t(m_block.size()));
    archive.write(reinterpret_cast<const char *>(head), sizeof head);
    archive.write(reinterpret_cast<const char *>(m_block.data()), std::streamsize(m_block.size()));
}

bool CDib::Restore(std::istream &archive)
{
    Clear();
    uint8_t head[6];
    // An archive that ends within the six bytes gets the same message as one with another tag.
    if (!archive.read(reinterpret_cast<char *>(head), sizeof head) || platform::loadLe16(head) != kArchiveTag)
        return Fail(0, kDibInvalidArchive);
    const uint32_t size = platform::loadLe32(head + 2);
    if (size == 0)
        return true;
    if (size > kMaxBmpBlock)
        return Fail(kDibNoMemory, std::to_string(size) + " bytes");
    // The block grows with what arrives: an archive that claims more than it holds costs what
    // it holds, not the memory it claims.
    constexpr size_t kReadStep = 1u << 20;
    std::vector<uint8_t> block;
    while (block.size() < size) {
        const size_t at = block.size();
        // The last step takes just the remainder: 2.5 MiB arrives as 1, 1 and 0.5 MiB.
        block.resize(at + std::min<size_t>(kReadStep, size - at));
        if (!archive.read(reinterpret_cast<char *>(block.data() + at), std::streamsize(block.size() - at)))
            return Fail(kDibShortRead, "fewer than " + std::to_string(size) + " bytes in the archive");
    }
    // All of the stored size has been read by now, so the stream stands behind this block even if
    // Adopt refuses it.
    return Adopt(std::move(block));
}

} // namespace print
