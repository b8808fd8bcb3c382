// One picture held as a complete Windows bitmap file image in one memory block, so that it can
// be drawn, stretched onto a page, saved as a ".bmp" file, rotated in place and softened for
// printing. Screen hard copies, the image window and picture boxes use it. Every header field
// of a block that comes from outside is checked before the block is kept (BmpBlock.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include <QImage>

class QPainter;

namespace print {

class CDib {
public:
    // Archive form: this tag, the 32-bit block size, then the block.
    static constexpr uint16_t kArchiveTag = 0x746F;
    // Pixels that a rotation leaves uncovered.
    static constexpr uint8_t kRotationFill = 255;

    CDib() = default;
    // A copy of a picture (the bitmap a window or printer draws into). A bit count of 1, 4, 8
    // or 24 is taken as it stands; any other takes the picture's own depth (16, 24 or 32).
    CDib(const QImage &source, int bitCount);
    CDib(CDib &&) noexcept = default;
    CDib &operator=(CDib &&) noexcept = default;
    CDib(const CDib &) = delete;
    CDib &operator=(const CDib &) = delete;

    // False without a message when the file cannot be opened; other failures leave the
    // program's message in LastError().
    bool Load(const std::filesystem::path &fileName);
    // A complete ".bmp" image; bytes past its file-size field are ignored.
    bool LoadFromMemory(std::span<const uint8_t> data);
    // Replaces the file whole (a temporary file renamed over it).
    bool WriteToFile(const std::filesystem::path &fileName);

    bool Draw(QPainter &painter, int x, int y) const;
    bool Stretch(QPainter &painter, int x, int y, int width, int height) const;
    // The picture as an image for the device; null and size 0 x 0 when empty.
    QImage MakeBitmap(QSize &size) const;

    bool GetSize(int *width, int *height) const;
    bool GetSize(QSize *size) const { return size && GetSize(&size->rwidth(), &size->rheight()); }

    bool Rotate(double degrees);
    bool RotateRadians(double angle);
    // The most frequent colour becomes white, every other colour changes by the same XOR.
    bool WhitenBackground();

    void Clear();
    bool IsEmpty() const { return m_block.empty(); }
    std::span<const uint8_t> Block() const { return m_block; }
    // The last failure: the program's text of it and what failed. Loading shows nothing
    // itself; its caller shows this.
    const std::string &LastError() const { return m_strError; }

    void Store(std::ostream &archive) const;
    // Another tag gives the message "Invalid DIB file" and an empty object; size 0 an empty one.
    bool Restore(std::istream &archive);

private:
    struct ColourCount {
        uint8_t bgr[3];
        uint32_t count;
    };

    // source: the file a failure names; none for a block from memory.
    bool Adopt(std::vector<uint8_t> block, const std::string &source = {});
    bool Fail(unsigned id, const std::string &detail);
    size_t BitsOffset() const;
    size_t BytesPerPixel() const { return size_t(m_nBitCount) / 8; }
    uint32_t RowLength() const;
    int Width() const;
    int Height() const;
    // The three colour bytes of every pixel, row by row; false below 24 bits per pixel.
    template <class Visit>
    bool ForEachColour(Visit &&visit);
    bool BuildColourCounts();
    const ColourCount *MostFrequentColour();

    std::vector<uint8_t> m_block;
    int m_nBitCount = 0;
    std::vector<ColourCount> m_ColourCounts; // the newest colour last (the list's head)
    bool m_bRotating = false;
    std::string m_strError;
};

} // namespace print
