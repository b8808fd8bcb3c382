// The bitmap in memory: files that ImageMagick and netpbm read back pixel for pixel, the header
// checks of blocks from outside, rotation and whitening against a second implementation in
// Python, and the archive form.
#include "platform/bytes.h"
#include "platform/paths.h"
#include "bitmap/CDib.h"
#include "print/image/ImageStrings.h"
#include "tests/common/testprocess.h"

#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace {

using print::CDib;
namespace fs = std::filesystem;

// The tests share this one directory and several reuse a name, so a later write replaces an
// earlier file.
fs::path tempFile(const std::string &name) { return platform::paths::runtimeDir() / name; }

// The bit count the block's information header gives (file offset 28).
int BitCountOf(const CDib &dib)
{
    // The bit count fills bytes 28 and 29, so the block needs at least 30 bytes; an empty picture
    // gives 0 instead of a read past its end.
    return dib.Block().size() >= 30 ? platform::loadLe16(dib.Block().data() + 28) : 0;
}

// A file that cannot be opened gives an empty vector, which is how reference() shows that the
// script wrote nothing.
std::vector<uint8_t> readAll(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A picture of few colours (as a terminal screen has), the same for a given seed.
QImage screenLike(int width, int height, unsigned seed)
{
    // The first colour gets every pixel whose first draw is not a multiple of five, and a fifth of
    // the rest: 4/5 + 1/25, about 84 percent. The whitening tests need such a clear winner as
    // background.
    constexpr QRgb kColours[] = {0xFF000080, 0xFFC0C0C0, 0xFFFFFF00, 0xFF008000, 0xFF800000};
    // The standard fixes the number sequence of mt19937, so a seed gives the same picture with any
    // standard library.
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, kColours[random() % 5 == 0 ? random() % 5 : 0]);
    return image;
}

// The pixels of a PPM that bmptopnm made, top row first.
QImage fromPpm(const std::string &ppm)
{
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // Exactly one blank separates the header from the binary pixels. Skipping white space with >>
    // would also swallow pixel bytes that happen to equal a blank or a line feed.
    in.get();
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Declarators of one declaration are evaluated from left to right, so the bytes arrive
            // as red, green, blue. As arguments of qRgb() the three reads would have no fixed
            // order.
            const int r = in.get(), g = in.get(), b = in.get();
            image.setPixel(x, y, qRgb(r, g, b));
        }
    // Reading past the end puts the stream in a failed state, so truncated output gives a null
    // image rather than a picture with invented pixels.
    return magic == "P6" && in ? image : QImage();
}

// Width, height and depth as ImageMagick reads them.
std::string identify(const fs::path &file)
{
    // Error output is merged in, so when identify fails its message shows up in the failed
    // comparison.
    return orvextest::run("identify -format '%w %h %z' " + file.string() + " 2>&1");
}

fs::path referenceScript() { return fs::path(ORVEXWS_SOURCE_DIR) / "tests/print/dib_reference.py"; }

// The block after the Python implementation did `what` to the file.
std::vector<uint8_t> reference(const CDib &dib, const std::string &what, const std::string &argument = {})
{
    // The names are fixed, so each call overwrites the input of the one before; callers get the
    // result as bytes and never depend on the files afterwards.
    const fs::path in = tempFile("ref-in.bmp"), out = tempFile("ref-out.bmp");
    // The stream is a temporary that closes at the end of this statement, so the whole block is on
    // disk before the script starts.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char *>(dib.Block().data()), std::streamsize(dib.Block().size()));
    // Without this, a script that fails would leave the previous call's output in place and the
    // test would compare against an old result.
    fs::remove(out);
    const std::string said =
        orvextest::run(referenceScript().string() + " " + what + " " + in.string() + " " + out.string() + " " +
                       argument + " 2>&1");
    // The script has to stay silent on success; anything it prints, errors included, fails the
    // test here under the name of the operation.
    EXPECT_EQ(said, "") << what;
    return readAll(out);
}

// A copy, so that it still holds the old bytes after the picture is changed in place.
std::vector<uint8_t> blockOf(const CDib &dib) { return {dib.Block().begin(), dib.Block().end()}; }

class Dib : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QGuiApplication keeps references to argc and argv, so they must live as long as it does.
        // Being static, all of them last until the program ends, and the application is built only
        // once.
        static int argc = 1;
        static char name[] = "test_dib", *argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
        print::RegisterImageStrings();
    }
};

// The width of 37 forces row padding: 37 pixels of 24 bits are 111 bytes, stored as 112, and 37
// pixels of 4 bits are 19 bytes, stored as 20. A mistake in the row length would shear the picture
// read back.
TEST_F(Dib, FilesOfEveryDepthReadBackPixelForPixel)
{
    struct Case {
        int bitCount;
        QImage::Format sourceFormat;
        const char *identified; // ImageMagick's width, height and depth
    };
    const Case cases[] = {
        {24, QImage::Format_RGB32, "37 23 8"},
        {12, QImage::Format_RGB32, "37 23 8"}, // the picture's own depth: 32 bits
        {12, QImage::Format_RGB888, "37 23 8"},
        {8, QImage::Format_RGB32, "37 23 8"},
        {4, QImage::Format_RGB32, "37 23 4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bitCount);
        const QImage source = screenLike(37, 23, 5).convertToFormat(c.sourceFormat);
        CDib dib(source, c.bitCount);
        ASSERT_FALSE(dib.IsEmpty());
        // 12 asks for the source's own depth: Format_RGB32 gives 32 and Format_RGB888 gives 24.
        // The other values are taken literally.
        const int expectedBits = c.bitCount != 12 ? c.bitCount : source.depth();
        EXPECT_EQ(BitCountOf(dib), expectedBits);
        const fs::path file = tempFile("depth.bmp");
        ASSERT_TRUE(dib.WriteToFile(file));
        EXPECT_EQ(identify(file), c.identified);
        // The depth is checked in the file as well as in memory. The temporary vector lives until
        // the end of the statement, so the pointer into it stays valid.
        EXPECT_EQ(platform::loadLe16(readAll(file).data() + 28), expectedBits);
        // Standard output carries binary pixels here, so the messages of the tool must not mix
        // with it.
        const QImage back = fromPpm(orvextest::run("bmptopnm " + file.string() + " 2>/dev/null"));
        ASSERT_FALSE(back.isNull());
        // Images of different formats do not compare equal, so an RGB888 source is first brought
        // to the format fromPpm() builds.
        EXPECT_EQ(back, source.convertToFormat(QImage::Format_RGB32));
    }
}

// 19 pixels of one bit take 3 bytes, padded to 4, so both a partly used byte and a padding byte
// occur in each row.
TEST_F(Dib, OneBitPicturesKeepBlackAndWhite)
{
    QImage source(19, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 19; ++x)
            source.setPixel(x, y, (x * y) % 3 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    CDib dib(source, 1);
    EXPECT_EQ(BitCountOf(dib), 1);
    const fs::path file = tempFile("mono.bmp");
    ASSERT_TRUE(dib.WriteToFile(file));
    const std::string pnm = orvextest::run("bmptopnm " + file.string() + " 2>/dev/null | pnmtoplainpnm");
    std::istringstream in(pnm);
    std::string magic;
    int width = 0, height = 0;
    in >> magic >> width >> height;
    // P1 is the plain form of a two-colour PBM; a grey or colour picture would come out as P2 or
    // P3 and its numbers could not be read as single digits.
    ASSERT_EQ(magic, "P1");
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 19; ++x) {
            // Starting from 0 makes a digit missing from short output compare unequal to both '0'
            // and '1'.
            char bit = 0;
            in >> bit; // plain PBM digits need no blank between them
            EXPECT_EQ(bit, (x * y) % 3 ? '0' : '1') << x << "," << y; // PBM: 1 is black
        }
}

// A valid 2 x 2 picture of 24 bits with one field set to a value.
std::vector<uint8_t> patched(size_t at, uint32_t value, int width = 4)
{
    // The block is 70 bytes long: 54 of headers, then two rows of 6 pixel bytes, each padded to 8.
    CDib dib(screenLike(2, 2, 1), 24);
    std::vector<uint8_t> block = blockOf(dib);
    // Here width is the size of the patched field in bytes, not that of the picture. Writing four
    // bytes into a two-byte field would also overwrite its neighbour.
    if (width == 2)
        platform::storeLe16(block.data() + at, uint16_t(value));
    else
        platform::storeLe32(block.data() + at, value);
    return block;
}

TEST_F(Dib, BlocksFromOutsideAreCheckedFieldByField)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> block;
        const char *error;
    };
    // 'B' | 'M' << 8 is 0x4D42, stored low byte first as "BM", so this patch changes nothing and
    // yields the valid block. One byte less leaves 69 against a file-size field of 70.
    std::vector<uint8_t> truncated = patched(0, 'B' | 'M' << 8, 2);
    truncated.resize(truncated.size() - 1);
    // The numbers follow from the 70-byte block. Three rows of 8 bytes would end at 54 + 24 = 78,
    // and a table of 256 colours at 54 + 1024 = 1078. The height 0x80000000 is the lowest 32-bit
    // integer, whose sign cannot be flipped to get a row count.
    const Case cases[] = {
        {"signature", patched(0, 'X' | 'Y' << 8, 2), "does not start with \"BM\""},
        {"file size past the data", patched(2, 71), "file-size field 71"},
        {"data cut short", truncated, "file-size field 70"},
        {"info header", patched(14, 12), "info-header size 12"},
        {"pixel offset", patched(10, 200), "pixel offset 200"},
        {"width", patched(18, 0), "size 0 x 2"},
        {"height", patched(22, 0x80000000u), "size 2 x -2147483648"},
        {"planes", patched(26, 2, 2), "plane count 2"},
        {"compression", patched(30, 1), "compression 1"},
        {"bit count", patched(28, 12, 2), "bit count 12"},
        {"rows past the end", patched(22, 3), "3 rows of 8 bytes"},
        {"colour table", patched(28, 8, 2), "colour table ends at 1078"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new picture for each case, so that no error text is left over from the case before.
        CDib dib;
        EXPECT_FALSE(dib.LoadFromMemory(c.block));
        EXPECT_TRUE(dib.IsEmpty());
        // rfind() with position 0 can match only at the start, so this tests for a prefix without
        // searching the rest.
        EXPECT_EQ(dib.LastError().rfind("The file is not a bitmap picture: ", 0), 0u) << dib.LastError();
        EXPECT_NE(dib.LastError().find(c.error), std::string::npos) << dib.LastError();
    }
    CDib good;
    std::vector<uint8_t> longer = patched(0, 'B' | 'M' << 8, 2);
    // 79 bytes of data against a field that says 70: more data than announced is accepted and cut,
    // while less is an error.
    longer.resize(longer.size() + 9, 0xEE);
    EXPECT_TRUE(good.LoadFromMemory(longer));
    EXPECT_EQ(good.Block().size(), 70u) << "bytes past the file-size field are not the picture's";
}

TEST_F(Dib, LoadingNamesTheFileAndMissingFilesSayNothing)
{
    const fs::path file = tempFile("xy.bmp");
    // The text is 64 bytes, longer than the 54 bytes of both headers, so it is more than a stub of
    // a file.
    std::ofstream(file, std::ios::binary) << "XY and then some bytes that make up sixty bytes or so of a file.";
    CDib dib;
    EXPECT_FALSE(dib.Load(file));
    // Load() puts the file name between the general sentence and the reason; LoadFromMemory() has
    // no name to give.
    EXPECT_EQ(dib.LastError().rfind("The file is not a bitmap picture: " + file.string() + ": ", 0), 0u)
        << dib.LastError();
    EXPECT_TRUE(dib.IsEmpty());

    CDib none;
    EXPECT_FALSE(none.Load(tempFile("no-such.bmp")));
    // A file that does not exist leaves no error text, so callers have to look at the return value
    // and not at LastError() alone.
    EXPECT_TRUE(none.LastError().empty());
}

TEST_F(Dib, EmptyPicturesDrawNothingAndHaveNoSize)
{
    CDib dib;
    // A size other than zero beforehand proves that MakeBitmap() resets it for an empty picture.
    QSize size(5, 5);
    EXPECT_TRUE(dib.MakeBitmap(size).isNull());
    EXPECT_EQ(size, QSize(0, 0));
    int width = 0;
    EXPECT_FALSE(dib.GetSize(&width, nullptr));
    QImage canvas(4, 4, QImage::Format_RGB32);
    QPainter painter(&canvas);
    EXPECT_FALSE(dib.Draw(painter, 0, 0));
    EXPECT_FALSE(dib.Stretch(painter, 0, 0, 4, 4));
    EXPECT_FALSE(dib.Rotate(45));
    EXPECT_FALSE(dib.WhitenBackground());
}

TEST_F(Dib, DrawsAndStretchesThePicture)
{
    const QImage source = screenLike(6, 4, 9);
    CDib dib(source, 24);
    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The inner scope ends the painter before the canvas is read.
        QPainter painter(&canvas);
        EXPECT_TRUE(dib.Draw(painter, 2, 3));
        EXPECT_TRUE(dib.Stretch(painter, 0, 10, 12, 8));
    }
    EXPECT_EQ(canvas.copy(2, 3, 6, 4), source);
    // Stretching 6 x 4 to 12 x 8 doubles each pixel, so source pixel (5, 3) covers x 10 to 11 and
    // y 16 to 17, and (11, 17) is the far corner of the drawn area.
    EXPECT_EQ(canvas.pixel(11, 17), source.pixel(5, 3));
    EXPECT_EQ(canvas.pixel(0, 10), source.pixel(0, 0));
}

TEST_F(Dib, RotationAgreesWithTheSecondImplementation)
{
    struct Case {
        int width, height, bitCount;
        double degrees;
    };
    // The cases mix odd and even sides, square and oblong pictures, negative angles, and the full
    // turn beside the angle 0.
    const Case cases[] = {
        {16, 16, 24, 45}, {37, 23, 24, 30}, {37, 23, 32, -17.5}, {10, 11, 24, 90}, {10, 10, 24, 270},
        {37, 23, 24, 180}, {12, 8, 24, 0}, {12, 8, 24, 360}, {9, 9, 32, -90}, {20, 7, 24, 123},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " by " + std::to_string(c.degrees));
        // The detour through int matters for negative angles: -17.5 gives -122, plus 100 is -22,
        // which wraps to a valid seed. Converting a negative double straight to unsigned is
        // undefined.
        CDib dib(screenLike(c.width, c.height, unsigned(int(c.degrees * 7) + 100)), c.bitCount);
        // The script must get the picture first, because Rotate() changes the block in place.
        const std::vector<uint8_t> expected = reference(dib, "rotate", std::to_string(c.degrees));
        ASSERT_FALSE(expected.empty());
        ASSERT_TRUE(dib.Rotate(c.degrees));
        EXPECT_EQ(BitCountOf(dib), c.bitCount);
        // The comparison covers the whole block, so headers and row padding have to agree too, not
        // just the visible pixels.
        EXPECT_EQ(blockOf(dib), expected);
    }
}

TEST_F(Dib, QuarterTurnsAreExactAndHalfTurnsLeaveTheCornersWhite)
{
    const QImage source = screenLike(15, 15, 3);
    CDib dib(source, 24);
    const std::vector<uint8_t> original = blockOf(dib);
    ASSERT_TRUE(dib.Rotate(0));
    EXPECT_EQ(blockOf(dib), original);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(dib.Rotate(90));
    EXPECT_EQ(blockOf(dib), original);
    // Four quarter turns have restored the original, so this fifth one acts as a single turn. A
    // positive angle turns counter-clockwise, while QTransform turns clockwise for positive
    // angles, hence the -90.
    ASSERT_TRUE(dib.Rotate(90));
    QSize size;
    EXPECT_EQ(dib.MakeBitmap(size), source.transformed(QTransform().rotate(-90)));

    // The picture keeps its 16 x 16 size. A corner pixel lies about 10.6 from the centre, but the
    // turned square reaches only 8 in that direction, so no source pixel lands there.
    CDib square(screenLike(16, 16, 4), 24);
    ASSERT_TRUE(square.Rotate(45));
    const QImage turned = square.MakeBitmap(size);
    EXPECT_EQ(size, QSize(16, 16));
    for (QPoint corner : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15)})
        EXPECT_EQ(turned.pixel(corner), qRgb(255, 255, 255)) << corner.x() << "," << corner.y();
}

TEST_F(Dib, IndexedPicturesAreNotRotatedOrWhitened)
{
    CDib dib(screenLike(8, 8, 2), 4);
    const std::vector<uint8_t> original = blockOf(dib);
    EXPECT_FALSE(dib.Rotate(90));
    EXPECT_FALSE(dib.WhitenBackground());
    CDib eight(screenLike(8, 8, 2), 8);
    EXPECT_TRUE(eight.Rotate(90)) << "8 bits per pixel rotate as bytes";
    EXPECT_FALSE(eight.WhitenBackground());
    // A refused operation must leave the block untouched, byte for byte.
    EXPECT_EQ(blockOf(dib), original);
}

TEST_F(Dib, WhiteningMakesTheMostFrequentColourWhiteAndKeepsThePadding)
{
    QImage source(3, 2, QImage::Format_RGB32);
    // Blue occurs four times and red twice, so blue is the background.
    const QRgb blue = qRgb(0, 0, 255), red = qRgb(255, 0, 0);
    const QRgb pixels[6] = {blue, red, blue, blue, blue, red};
    for (int i = 0; i < 6; ++i)
        source.setPixel(i % 3, i / 3, pixels[i]);
    CDib dib(source, 24);
    std::vector<uint8_t> block = blockOf(dib);
    // A row holds 9 pixel bytes and 3 of padding. Marking the padding after the 54 header bytes
    // reveals any write to it.
    for (size_t row = 0; row < 2; ++row)
        std::fill_n(block.begin() + 54 + 12 * row + 9, 3, uint8_t(0xA5));
    // blockOf() gave a copy, so the marked bytes have to be loaded back into the picture.
    ASSERT_TRUE(dib.LoadFromMemory(block));
    ASSERT_TRUE(dib.WhitenBackground());
    QSize size;
    const QImage white = dib.MakeBitmap(size);
    // Red is expected to become green: blue reaches white by an XOR with 255,255,0, and the same
    // XOR turns 255,0,0 into 0,255,0.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(white.pixel(i % 3, i / 3), pixels[i] == blue ? qRgb(255, 255, 255) : qRgb(0, 255, 0)) << i;
    for (size_t row = 0; row < 2; ++row)
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(dib.Block()[54 + 12 * row + 9 + i], 0xA5);

    for (unsigned seed : {1u, 2u, 3u}) {
        // 29 pixels of 24 bits leave one padding byte per row; the third seed covers 32 bits,
        // where rows need none.
        CDib screen(screenLike(29, 13, seed), seed == 3 ? 32 : 24);
        const std::vector<uint8_t> expected = reference(screen, "whiten");
        ASSERT_TRUE(screen.WhitenBackground());
        EXPECT_EQ(blockOf(screen), expected) << seed;
    }
    // Two colours as often: the one met last in the walk (the list's head) wins.
    QImage tie(2, 1, QImage::Format_RGB32);
    tie.setPixel(0, 0, blue);
    tie.setPixel(1, 0, red);
    CDib tied(tie, 24);
    ASSERT_TRUE(tied.WhitenBackground());
    EXPECT_EQ(tied.MakeBitmap(size).pixel(1, 0), qRgb(255, 255, 255));
    // The script gets a new picture made from the source, since tied has already been whitened.
    EXPECT_EQ(blockOf(tied), reference(CDib(tie, 24), "whiten"));
}

TEST_F(Dib, TheArchiveKeepsTheBlockAndRefusesAnotherTag)
{
    CDib dib(screenLike(5, 3, 8), 24);
    std::stringstream archive;
    dib.Store(archive);
    const std::string bytes = archive.str();
    // Six bytes precede the block: the two-byte tag and four more, which are zero in the archive
    // of an empty picture below.
    ASSERT_EQ(bytes.size(), 6 + dib.Block().size());
    EXPECT_EQ(platform::loadLe16(reinterpret_cast<const uint8_t *>(bytes.data())), CDib::kArchiveTag);
    CDib back;
    ASSERT_TRUE(back.Restore(archive));
    EXPECT_EQ(blockOf(back), blockOf(dib));

    std::stringstream other("\x6e\x74\x46\0\0\0");
    // back still holds the picture restored above, so the next check shows that a refused archive
    // also clears the old content.
    EXPECT_FALSE(back.Restore(other));
    EXPECT_TRUE(back.IsEmpty());
    EXPECT_EQ(back.LastError(), print::kDibInvalidArchive);
    // The length is given explicitly because a string built from a plain literal would end at the
    // first zero byte. An archived empty picture restores successfully, so true does not mean that
    // there is something to draw.
    std::stringstream empty(std::string("\x6f\x74\0\0\0\0", 6));
    EXPECT_TRUE(back.Restore(empty));
    EXPECT_TRUE(back.IsEmpty());
}

} // namespace
