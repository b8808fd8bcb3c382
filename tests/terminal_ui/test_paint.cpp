// The renderer on real fonts: fitting, the character map of an installed font, box lines that
// meet across cells at two cell sizes, and a test screen saved as a picture to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <QPainter>

#include "UiTestSupport.h"
#include "terminal/FontFitting.h"
#include "terminal/ui/CFontMapper.h"
#include "terminal/ui/ScreenFont.h"

using namespace terminal;
using namespace terminal::ui;

namespace {

LogFont courier()
{
    LogFont lf;
    lf.face = "Courier New";
    lf.height = -14;
    return lf;
}

// Installs the profile font fitted to a cell, as the terminal screen does.
void install(CFontMapper &mapper, int w, int h)
{
    LogFont lf = courier();
    CFontMapper::SetFontSize(lf, w, h, 0, true);
    mapper.SetCellFont(w, h, lf);
}

TEST(Renderer, FittedFontFitsItsCell)
{
    uitest::ensureApplication();
    for (auto [w, h] : {std::pair{8, 16}, {12, 24}, {10, 20}}) {
        LogFont lf = courier();
        CFontMapper::SetFontSize(lf, w, h, 0, true);
        const FontMeasure m = CFontMapper::MeasureFont(lf, 0);
        EXPECT_LE(m.width, w) << w << "x" << h;
        EXPECT_LE(m.height, h) << w << "x" << h;
        EXPECT_GE(m.width, w - 2) << w << "x" << h;
    }
}

// The fitting keeps what it measured for the process: a fit must come out as a search over
// fresh measures does, whatever was fitted before (other cells, the same cell again, and a code
// mask that fits the Symbol face to 6x40 otherwise than all its codes do).
TEST(Renderer, FitsAreTheSearchOverFreshMeasures)
{
    uitest::ensureApplication();
    LogFont symbol;
    symbol.face = "Symbol";
    symbol.height = -14;
    struct Case {
        LogFont font;
        int w, h;
        uint32_t mask;
        bool needUniform;
    };
    const Case cases[] = {
        {courier(), 7, 15, 0, true},  {courier(), 16, 38, 0, true},  {courier(), 7, 15, 0, true},
        {courier(), 16, 38, 0, false}, {symbol, 6, 40, kFontSlots[1].value, false},
        {symbol, 6, 40, 0, false},     {courier(), 9, 30, 0, true},
    };
    for (const Case &c : cases) {
        LogFont fitted = c.font;
        CFontMapper::SetFontSize(fitted, c.w, c.h, c.mask, c.needUniform);
        LogFont fresh = c.font;
        FitFontToCell(fresh, c.w, c.h, c.needUniform, true,
                      [&](const LogFont &probe) { return CFontMapper::MeasureFont(probe, c.mask); });
        EXPECT_EQ(fitted, fresh) << c.font.face << " " << c.w << "x" << c.h << " mask " << c.mask;
    }
}

// Installed faces fitted to screen and print cells, as the search that measured every size on
// its way fitted them: the proportional faces shrink along the narrowing widths until a font
// is not too wide (uniform only at width 1 for Times New Roman), the monospaced ones fill the
// cell's width. In the wide cells of a double-size character the hinted widths of a
// proportional face rise and fall on the way by some pixels.
TEST(Renderer, InstalledFacesFitAsRecorded)
{
    uitest::ensureApplication();
    constexpr size_t kCells = 19;
    constexpr std::array<std::pair<int, int>, kCells> cells{{
        {5, 10}, {7, 15}, {8, 16}, {9, 18}, {10, 20}, {12, 24}, {16, 38}, {13, 20},
        {20, 40}, {24, 30}, {30, 60}, {40, 40}, {6, 36}, {50, 100}, {60, 120}, {90, 60},
        {187, 43}, {394, 43}, {348, 154},
    }};
    struct Row {
        const char *face;
        bool needUniform;
        std::array<std::pair<int, int>, kCells> fits; // height, width
    };
    const Row rows[] = {
        {"Courier New", true, {{{-8, 5}, {-13, 7}, {-14, 8}, {-15, 9}, {-17, 10}, {-21, 12}, {-33, 16}, {-17, 13},
          {-35, 20}, {-26, 24}, {-52, 30}, {-35, 40}, {-31, 6}, {-88, 50}, {-105, 60}, {-52, 90},
          {-37, 187}, {-37, 394}, {-135, 348}}}},
        {"Courier New", false, {{{-8, 5}, {-13, 7}, {-14, 8}, {-15, 9}, {-17, 10}, {-21, 12}, {-33, 16}, {-17, 13},
          {-35, 20}, {-26, 24}, {-52, 30}, {-35, 40}, {-31, 6}, {-88, 50}, {-105, 60}, {-52, 90},
          {-37, 187}, {-37, 394}, {-135, 348}}}},
        {"Arial", true, {{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0},
          {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 30},
          {-1, 144}, {-1, 351}, {-1, 194}}}},
        {"Arial", false, {{{-8, 4}, {-12, 5}, {-13, 6}, {-15, 7}, {-17, 8}, {-20, 9}, {-33, 12}, {-17, 10},
          {-34, 16}, {-26, 20}, {-52, 24}, {-32, 32}, {-31, 4}, {-86, 40}, {-104, 48}, {-44, 74},
          {-15, 159}, {-3, 354}, {-92, 286}}}},
        {"Terminal", true, {{{-8, 5}, {-12, 7}, {-13, 8}, {-15, 9}, {-17, 10}, {-20, 12}, {-32, 16}, {-17, 13},
          {-34, 20}, {-25, 24}, {-51, 30}, {-34, 40}, {-30, 6}, {-85, 50}, {-103, 60}, {-51, 90},
          {-36, 187}, {-36, 394}, {-132, 348}}}},
        {"Terminal", false, {{{-8, 5}, {-12, 7}, {-13, 8}, {-15, 9}, {-17, 10}, {-20, 12}, {-32, 16}, {-17, 13},
          {-34, 20}, {-25, 24}, {-51, 30}, {-34, 40}, {-30, 6}, {-85, 50}, {-103, 60}, {-51, 90},
          {-36, 187}, {-36, 394}, {-132, 348}}}},
        {"Times New Roman", true, {{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-11, 1}, {-1, 0}, {-1, 0},
          {-1, 0}, {-4, 1}, {-1, 0}, {-1, 3}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 32},
          {-1, 144}, {-1, 351}, {-1, 195}}}},
        {"Times New Roman", false, {{{-8, 4}, {-13, 6}, {-13, 7}, {-15, 8}, {-17, 9}, {-20, 10}, {-32, 14}, {-17, 12},
          {-34, 18}, {-25, 22}, {-52, 28}, {-34, 37}, {-31, 5}, {-86, 46}, {-104, 56}, {-52, 84},
          {-31, 175}, {-27, 378}, {-130, 325}}}},
    };
    for (const Row &row : rows)
        for (size_t i = 0; i < kCells; ++i) {
            const auto [w, h] = cells[i];
            LogFont lf;
            lf.face = row.face;
            lf.height = -14;
            CFontMapper::SetFontSize(lf, w, h, 0, row.needUniform);
            EXPECT_EQ(std::pair(lf.height, lf.width), row.fits[i])
                << row.face << " " << w << "x" << h << (row.needUniform ? " uniform" : "");
        }
}

// A font looks its 256 glyphs up in one call: each code must get the glyph its character has
// when looked up alone, in every reading.
TEST(Renderer, GlyphsLookedUpTogetherAreEachCodesOwn)
{
    uitest::ensureApplication();
    for (auto [face, reading] : {std::pair{"Courier New", CodeReading::Ansi}, {"Courier New", CodeReading::Oem},
                                 {"Symbol", CodeReading::Slot}, {"Terminal", CodeReading::Slot}}) {
        LogFont lf = courier();
        lf.face = face;
        const ScreenFont font(lf, reading);
        ASSERT_TRUE(font.valid()) << face;
        for (unsigned code = 0; code < 256; ++code) {
            const char32_t c = codeCharacter(uint8_t(code), reading, lf.face);
            const QList<quint32> alone = font.raw().glyphIndexesForString(QString::fromUcs4(&c, 1));
            EXPECT_EQ(font.glyph(uint8_t(code)), alone.isEmpty() ? 0u : alone[0]) << face << " code " << code;
        }
    }
}

QImage drawRow(CFontMapper &mapper, std::span<const uint8_t> text)
{
    QImage image(int(text.size()) * mapper.cellWidth(), mapper.cellHeight(), QImage::Format_RGB32);
    QPainter painter(&image);
    mapper.SetDC(&painter);
    mapper.SetTextColor(RGB(255, 255, 255));
    mapper.SetBkColor(RGB(0, 0, 0));
    mapper.TextOutAt(0, 0, text);
    mapper.SetDC(nullptr);
    return image;
}

constexpr QRgb kLit = qRgb(255, 255, 255);

// The first row lit across the whole picture, -1 when none is.
int litRow(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        int x = 0;
        while (x < image.width() && image.pixel(x, y) == kLit)
            ++x;
        if (x == image.width())
            return y;
    }
    return -1;
}

// The first column lit from top to bottom, -1 when none is.
int litColumn(const QImage &image)
{
    for (int x = 0; x < image.width(); ++x) {
        int y = 0;
        while (y < image.height() && image.pixel(x, y) == kLit)
            ++y;
        if (y == image.height())
            return x;
    }
    return -1;
}

TEST(Renderer, TheSameFontAgainDrawsTheSameAndAnotherSizeItsOwnCells)
{
    uitest::ensureApplication();
    CFontMapper mapper;
    const uint8_t text[] = {'A', 196, 179};
    install(mapper, 8, 16);
    const QImage first = drawRow(mapper, text);
    install(mapper, 8, 16);
    EXPECT_EQ(drawRow(mapper, text), first);
    install(mapper, 12, 24);
    EXPECT_EQ(drawRow(mapper, text).size(), QSize(36, 24));
}

TEST(Renderer, OptionsDecideWhatIsDrawnByHand)
{
    uitest::ensureApplication();
    const uint8_t box[] = {179}, control[] = {1}, letter[] = {225};
    CFontMapper byFont, byHand;
    byFont.SetDisplayFlags(0);
    install(byFont, 8, 16);
    byHand.SetDisplayFlags(kGenSemiGrMapping | kGenControlsMapping);
    install(byHand, 8, 16);
    EXPECT_EQ(litColumn(drawRow(byFont, box)), -1) << "the font's own glyph";
    EXPECT_NE(litColumn(drawRow(byHand, box)), -1) << "a line drawn through the cell";
    EXPECT_NE(drawRow(byFont, control), drawRow(byHand, control));
    EXPECT_EQ(drawRow(byFont, letter), drawRow(byHand, letter)) << "a letter is the font's either way";
}

// Lines of neighbouring cells meet: every pixel of a horizontal line across two cells is lit
// on the row of the line, and a vertical line is lit on every row of its column.
TEST(Renderer, BoxLinesMeetAtEveryCellSize)
{
    uitest::ensureApplication();
    for (auto [w, h] : {std::pair{8, 16}, {12, 24}}) {
        CFontMapper mapper;
        install(mapper, w, h);
        const uint8_t horizontal[] = {196, 197, 196};
        EXPECT_NE(litRow(drawRow(mapper, horizontal)), -1) << w << "x" << h;
        const uint8_t vertical[] = {179};
        EXPECT_NE(litColumn(drawRow(mapper, vertical)), -1) << w << "x" << h;
        // Double lines: two separate lines with background between them, down any column.
        const uint8_t twice[] = {205, 205};
        const QImage image = drawRow(mapper, twice);
        int lines = 0;
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(1, y) == kLit && (y == 0 || image.pixel(1, y - 1) != kLit))
                ++lines;
        EXPECT_EQ(lines, 2) << w << "x" << h;
    }
}

// The test screen: the 256 characters, boxes at two cell sizes and the 16 x 16 colours.
TEST(Renderer, TestScreenPicture)
{
    uitest::ensureApplication();
    const int cols = 34;
    CFontMapper small, large;
    install(small, 9, 18);
    install(large, 14, 28);
    const int cw = small.cellWidth(), ch = small.cellHeight();
    const int chars = 8 * ch + 10, boxes = 5 * ch + 10, boxesLarge = 5 * large.cellHeight() + 10;
    QImage image(cols * large.cellWidth() + 10, chars + boxes + boxesLarge + 16 * ch, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    QPainter painter(&image);

    auto row = [&](CFontMapper &m, int x, int y, std::string_view bytes, COLORREF fg, COLORREF bg) {
        m.SetDC(&painter);
        m.SetTextColor(fg);
        m.SetBkColor(bg);
        m.TextOutAt(x, y, {reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()});
    };
    for (int r = 0; r < 8; ++r) {
        std::string line;
        for (int c = 0; c < 32; ++c)
            line.push_back(char(r * 32 + c));
        row(small, 5, 5 + r * ch, line, RGB(255, 255, 255), RGB(0, 0, 128));
    }
    const char *box[] = {"\xDA\xC4\xC2\xC4\xBF \xC9\xCD\xCB\xCD\xBB \xB0\xB1\xB2\xDB",
                         "\xB3 \xB3 \xB3 \xBA \xBA \xBA \xB0\xB1\xB2\xDB",
                         "\xC3\xC4\xC5\xC4\xB4 \xCC\xCD\xCE\xCD\xB9 \xB0\xB1\xB2\xDB",
                         "\xB3 \xB3 \xB3 \xBA \xBA \xBA \xB0\xB1\xB2\xDB",
                         "\xC0\xC4\xC1\xC4\xD9 \xC8\xCD\xCA\xCD\xBC \xB0\xB1\xB2\xDB"};
    for (int r = 0; r < 5; ++r)
        row(small, 5, chars + r * ch, box[r], RGB(255, 255, 0), RGB(0, 0, 0));
    for (int r = 0; r < 5; ++r)
        row(large, 5, chars + boxes + r * large.cellHeight(), box[r], RGB(0, 255, 255), RGB(0, 0, 0));
    const int gridTop = chars + boxes + boxesLarge;
    for (int bg = 0; bg < 16; ++bg)
        for (int fg = 0; fg < 16; ++fg)
            row(small, 5 + fg * 2 * cw, gridTop + bg * ch, "Ab", IrgbToColor(unsigned(fg)), IrgbToColor(unsigned(bg)));
    painter.end();
    const std::string path = uitest::saveGrab(image, "test_screen");
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}

} // namespace
