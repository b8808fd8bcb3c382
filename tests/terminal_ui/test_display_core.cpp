// The display's arithmetic without widgets: line geometry, the character map, colours of
// attribute bytes, the selection's copy text and the screen font search.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "terminal/CWMObj.h"
#include "terminal/CharMap.h"
#include "terminal/FontFitting.h"
#include "terminal/LineGeometry.h"
#include "terminal/ScreenSelection.h"
#include "terminal/TerminalColors.h"

using namespace terminal;

namespace {

TEST(LineGeometry, CellSizes)
{
    struct Case {
        int w, h;
        LineGeometry expected; // sx, sy, dx, dy, weight, gap
    };
    const Case cases[] = {
        {8, 16, {3, 7, 2, 6, 2, 1}},
        {9, 18, {4, 8, 3, 7, 1, 1}},
        {24, 40, {10, 18, 9, 17, 4, 1}},
        {20, 10, {9, 4, 8, 3, 2, 1}},
    };
    for (const Case &c : cases) {
        LineGeometry g;
        CalcLineGeometry(g, c.w, c.h);
        EXPECT_EQ(g.sx, c.expected.sx) << c.w << "x" << c.h;
        EXPECT_EQ(g.sy, c.expected.sy) << c.w << "x" << c.h;
        EXPECT_EQ(g.dx, c.expected.dx) << c.w << "x" << c.h;
        EXPECT_EQ(g.dy, c.expected.dy) << c.w << "x" << c.h;
        EXPECT_EQ(g.weight, c.expected.weight) << c.w << "x" << c.h;
        EXPECT_EQ(g.gap, c.expected.gap) << c.w << "x" << c.h;
    }
    // A tiny cell keeps the offsets of the last larger one.
    LineGeometry g;
    CalcLineGeometry(g, 8, 16);
    CalcLineGeometry(g, 3, 3);
    EXPECT_EQ(g.weight, 0);
    EXPECT_EQ(g.sx, 3);
}

TEST(CharMap, EntriesAndActivation)
{
    CharMap map = BuildCharMap();
    EXPECT_EQ(map[179], kMapHandDrawn | VERT);
    EXPECT_EQ(map[196], kMapHandDrawn | kMapHorizontalRun | HORZ);
    EXPECT_EQ(map[1], kMapSlot | 4u << 8 | 0xA9);
    EXPECT_EQ(map[224], kMapSlot | 2u << 8 | 0x61);
    EXPECT_EQ(map[252], kMapSlot | 2u << 8 | 0x68);
    EXPECT_EQ(map[65], 0u);
    map[160] |= kMapMissing;

    ActivateCharMap(map, true, true);
    EXPECT_TRUE(map[179] & kMapActive);
    EXPECT_TRUE(map[1] & kMapActive);
    EXPECT_FALSE(map[225] & kMapActive); // never mapped
    EXPECT_EQ(map[160], kMapMissingBlank);

    map = BuildCharMap();
    ActivateCharMap(map, false, false);
    EXPECT_FALSE(map[179] & kMapActive);
    EXPECT_FALSE(map[1] & kMapActive);
    SetHandDrawnSemigr(map, true);
    EXPECT_TRUE(map[179] & kMapActive);
}

TEST(Colors, FourBitNumbers)
{
    EXPECT_EQ(IrgbToColor(8), RGB(64, 64, 64));
    EXPECT_EQ(IrgbToColor(7), RGB(192, 192, 192));
    EXPECT_EQ(IrgbToColor(15), RGB(255, 255, 255));
    EXPECT_EQ(IrgbToColor(9), RGB(0, 0, 255));
    EXPECT_EQ(IrgbToColor(1), RGB(0, 0, 128));
    EXPECT_EQ(IrgbToColor(0), RGB(0, 0, 0));
}

TEST(Colors, AttributeBytes)
{
    TerminalColorTables tables{};
    for (unsigned i = 0; i < 16; ++i)
        tables.palette[i] = IrgbToColor(i);
    tables.palette[8] = RGB(128, 128, 128);
    const std::array<uint8_t, 16> map{};
    const BlinkState steady{true, false}, hidden{true, true};

    CellColors c = GetCellColors(0x1F, map, 0, steady, tables);
    EXPECT_EQ(c.fore, RGB(255, 255, 255));
    EXPECT_EQ(c.back, RGB(0, 0, 128));
    // Grey on cyan is lifted to light grey; black on black becomes grey.
    EXPECT_EQ(GetCellColors(0x38, map, 0, steady, tables).fore, RGB(192, 192, 192));
    EXPECT_EQ(GetCellColors(0x00, map, 0, steady, tables).fore, RGB(128, 128, 128));
    // Blinking cells show the bright background colour in the hidden phase.
    c = GetCellColors(0x9E, map, kGenEnableBlink, hidden, tables);
    EXPECT_EQ(c.back, IrgbToColor(1));
    EXPECT_EQ(c.fore, IrgbToColor(9));
    EXPECT_EQ(GetCellColors(0x9E, map, kGenEnableBlink, steady, tables).fore, IrgbToColor(14));
    // Without the blink setting bit 7 is a bright background.
    EXPECT_EQ(GetCellColors(0x9E, map, 0, hidden, tables).back, IrgbToColor(9));
}

TEST(Selection, CopyTextDropsTrailingSpaces)
{
    CScreenBuf cells(10, 3);
    const uint8_t ab[] = {'a', 'b', ' ', ' ', ' '};
    cells.WriteChars(0, 0, 0x0700, ab);
    cells.WriteChars(0, 1, 0x0700, ab);
    EXPECT_EQ(selectionText(cells, {0, 0, 4, 1}, false), "ab\r\nab\r\n");
    EXPECT_EQ(selectionText(cells, {0, 0, 4, 1}, true), "ab   \r\nab   \r\n");
    cells.PutCell(1, 2, 0x0700); // a zero character reads as a space
    EXPECT_EQ(selectionText(cells, {0, 2, 2, 2}, true), "   \r\n");
}

TEST(Selection, SpansAnchorAndCursor)
{
    ScreenSelection sel;
    sel.begin(&sel);
    EXPECT_FALSE(sel.extendTo({5, 3}, {7, 1}).has_value());
    EXPECT_EQ(sel.rect()->left, 5);
    EXPECT_EQ(sel.rect()->top, 1);
    EXPECT_EQ(sel.rect()->right, 7);
    EXPECT_EQ(sel.rect()->bottom, 3);
    const auto old = sel.extendTo({9, 0}, {0, 0});
    ASSERT_TRUE(old);
    EXPECT_EQ(old->left, 5);
    EXPECT_TRUE(sel.contains(8, 0));
    EXPECT_FALSE(sel.contains(6, 2));
}

TEST(Selection, AMouseRunGoesInReadingOrderAndHoldsNoOutputBack)
{
    CScreenBuf cells(12, 3);
    const std::string_view rows[] = {"Welcome to", "the demo  ", "host.     "};
    for (uint16_t row = 0; row < 3; ++row)
        cells.WriteChars(0, row, 0x0700,
                         std::span(reinterpret_cast<const uint8_t *>(rows[row].data()), rows[row].size()));
    ScreenSelection sel;
    sel.mark(&sel, {4, 1}, {8, 0}, false); // dragged upwards
    EXPECT_FALSE(sel.selectMode()) << "output goes on while the mouse marks";
    EXPECT_TRUE(sel.markedBy(&sel));
    EXPECT_TRUE(sel.contains(11, 0));
    EXPECT_TRUE(sel.contains(0, 1));
    EXPECT_FALSE(sel.contains(7, 0));
    EXPECT_FALSE(sel.contains(5, 1));
    EXPECT_EQ(sel.text(cells, false), "to\r\nthe d\r\n");
    EXPECT_EQ(primaryText(sel.text(cells, false)), "to\nthe d");
    sel.mark(&sel, {6, 2}, {1, 0}, true); // with Alt: a rectangle
    EXPECT_FALSE(sel.contains(0, 1));
    EXPECT_TRUE(sel.contains(6, 1));
    EXPECT_EQ(sel.text(cells, false), "elcome\r\nhe dem\r\nost.\r\n");
    sel.begin(&sel); // the keyboard's selection mode takes over
    EXPECT_FALSE(sel.markedBy(&sel));
}

TEST(Selection, AWordReachesOverPathAndAddressCharacters)
{
    CScreenBuf cells(40, 1);
    const std::string_view row = "cd /usr/local-bin;ana@host.example (x)";
    cells.WriteChars(0, 0, 0x0700, std::span(reinterpret_cast<const uint8_t *>(row.data()), row.size()));
    const std::pair<int, int> cases[][2] = {
        {{0, 0}, {0, 1}},   // "cd"
        {{5, 0}, {3, 16}},  // "/usr/local-bin"
        {{20, 0}, {18, 33}}, // "ana@host.example"
        {{2, 0}, {2, 2}},   // a blank alone
        {{36, 0}, {36, 36}}, // "x"
        {{35, 0}, {35, 35}}, // "(" alone
    };
    for (const auto &[at, expected] : cases)
        EXPECT_EQ(wordAt(cells, at.first, at.second), expected) << "column " << at.first;
}

// A model of a scalable font: the character is 0.6 em wide, the line 1.15 em high.
FontMeasure modelFont(const LogFont &lf)
{
    const int em = std::abs(lf.height);
    const int natural = em * 6 / 10;
    return {lf.width ? lf.width : natural, em * 115 / 100, true};
}

TEST(FontFitting, ScalableFontFillsTheCell)
{
    LogFont lf;
    lf.face = "Courier New";
    FitFontToCell(lf, 9, 18, true, true, modelFont);
    const FontMeasure m = modelFont(lf);
    EXPECT_LE(m.width, 9);
    EXPECT_LE(m.height, 18);
    EXPECT_GE(m.height, 17);
}

// Shrinking a font that is only too tall goes on where the cell's share of its line puts it
// instead of measuring every height on the way: the result is still the tallest height whose
// line fits, for lines that grow evenly, in steps, with an offset and faster when large.
TEST(FontFitting, ShrinkingSkipsHeightsThatCannotFit)
{
    struct Case {
        const char *name;
        int (*line)(int em);
        int cellHeight;
        int shrinkMeasures; // the scan upwards that follows measures at the natural width
    };
    const Case cases[] = {
        {"even", [](int em) { return em * 119 / 100; }, 38, 3},
        {"steps", [](int em) { return (em / 4) * 5 + 2; }, 31, 5},
        {"offset", [](int em) { return em / 2 + 20; }, 30, 7},
        {"faster when large", [](int em) { return em <= 30 ? em : 30 + (em - 30) * 3; }, 36, 8},
    };
    for (const Case &c : cases) {
        int tallest = 0;
        for (int em = 1; em <= c.cellHeight; ++em)
            if (c.line(em) <= c.cellHeight)
                tallest = em;
        int shrinkMeasures = 0;
        LogFont lf;
        lf.face = "Model";
        FitFontToCell(lf, 16, c.cellHeight, true, true, [&](const LogFont &f) {
            shrinkMeasures += f.width != 0;
            return FontMeasure{f.width, c.line(std::abs(f.height)), true};
        });
        EXPECT_EQ(std::abs(lf.height), tallest) << c.name;
        EXPECT_EQ(lf.width, 16) << c.name;
        EXPECT_EQ(shrinkMeasures, c.shrinkMeasures) << c.name;
    }
}

TEST(FontFitting, RasterFontScansUpwardsForTheTallest)
{
    LogFont lf;
    int calls = 0;
    // A raster font exists only at heights 8, 12 and 16 (width 8 and 9).
    auto raster = [&](const LogFont &f) {
        ++calls;
        const int h = std::abs(f.height);
        if (h >= 16)
            return FontMeasure{9, 16, true};
        if (h >= 12)
            return FontMeasure{8, 12, true};
        return FontMeasure{8, 8, true};
    };
    FitFontToCell(lf, 8, 14, true, false, raster);
    EXPECT_EQ(std::abs(lf.height), 12);
    EXPECT_GT(calls, 50); // the scan ends only 50 past the best height
}

// A model of a real face: the line is 1.15 em high, 'M' `advance` em wide and the widest
// character `widest` times that; a width asked for stretches 'M' to it, as the renderer does.
struct ModelFace {
    const char *name;
    double advance, widest;
};
constexpr ModelFace kModelFaces[] = {{"mono", 0.6, 1.0}, {"proportional", 0.83, 1.2}};

FontMeasure measureModel(const ModelFace &face, const LogFont &lf)
{
    const int em = std::abs(lf.height);
    const double natural = em * face.advance;
    const double stretch = lf.width > 0 && natural > 0 ? lf.width / natural : 1.0;
    return {int(std::lround(natural * face.widest * stretch)), int(std::lround(em * 1.15)), face.widest == 1.0};
}

// The fonts chosen for a grid of cells, as the search that measured every height chose them: a
// search that measures fewer must still choose the same ones.
TEST(FontFitting, ModelFacesFitAsRecorded)
{
    std::ifstream golden(ORVEXWS_SOURCE_DIR "/tests/terminal_ui/golden/font_fits_model.txt");
    ASSERT_TRUE(golden);
    std::vector<std::string> expected;
    for (std::string line; std::getline(golden, line);)
        if (!line.empty() && line[0] != '#')
            expected.push_back(line);
    std::vector<std::string> fitted;
    for (const ModelFace &face : kModelFaces)
        for (const bool trueType : {true, false})
            for (const bool needUniform : {true, false})
                for (int width = 3; width <= 60; width += 3) {
                    std::ostringstream line;
                    line << face.name << (trueType ? " truetype" : " raster") << (needUniform ? " uniform " : " any ")
                         << width << ":";
                    for (int height = 6; height <= 120; height += 6) {
                        LogFont lf;
                        lf.face = "Model";
                        FitFontToCell(lf, width, height, needUniform, trueType,
                                      [&](const LogFont &f) { return measureModel(face, f); });
                        line << " " << lf.height << "/" << lf.width;
                    }
                    fitted.push_back(line.str());
                }
    ASSERT_EQ(fitted.size(), expected.size());
    for (size_t i = 0; i < fitted.size(); ++i)
        EXPECT_EQ(fitted[i], expected[i]);
}

// A cell as large as a page (a grid of one column and row, a double-size character on it) costs
// some dozens of measures, not one for each pixel of the way; each measure loads a font.
TEST(FontFitting, PageSizedCellsTakeFewMeasures)
{
    for (const ModelFace &face : kModelFaces)
        for (const bool needUniform : {true, false})
            for (const bool trueType : {true, false})
                for (auto [w, h] : {std::pair{2000, 2000}, {1038, 1468}, {1240, 1754}, {3000, 3000}}) {
                    int measures = 0;
                    LogFont lf;
                    lf.face = "Model";
                    FitFontToCell(lf, w, h, needUniform, trueType, [&](const LogFont &f) {
                        ++measures;
                        return measureModel(face, f);
                    });
                    // The raster scan goes on 50 heights past the best.
                    EXPECT_LT(measures, trueType ? 64 : 100)
                        << face.name << (trueType ? " truetype " : " raster ") << needUniform << " " << w << "x" << h;
                }
}

TEST(WindowObject, StylesTreeAndPointer)
{
    CWMObj form(5, wCLASS_FORM, nullptr, 0);
    EXPECT_EQ(form.SetStyleFlags(0x0040), 1); // applied, but no window to show it
    EXPECT_EQ(form.styleFlags(), 0x40);
    form.SetStyleFlags(0x0101);
    EXPECT_EQ(form.styleFlags(), 0x41);
    form.SetStyleFlags(0x0040);
    EXPECT_EQ(form.styleFlags(), 0x40);

    CWMObj a(6, wCLASS_OPTION, nullptr, 0), b(7, wCLASS_OPTION, nullptr, 0);
    form.AddChild(&a);
    EXPECT_EQ(form.JoinGroupRing(&a, wCLASS_OPTION), 1);
    form.AddChild(&b);
    EXPECT_EQ(form.JoinGroupRing(&b, wCLASS_OPTION), 0);
    EXPECT_EQ(a.groupPrev(), &b);
    EXPECT_EQ(b.groupPrev(), &a);
    EXPECT_EQ(b.GetParentNumber(), 5);

    EXPECT_EQ(a.SetMousePointer(99), 0);
    EXPECT_EQ(a.mousePointer()->name, "wMP_DEFAULT");
    EXPECT_EQ(a.SetMousePointer(17), 1);
    EXPECT_EQ(a.mousePointer()->shape, PointerShape::Hidden);
}

} // namespace
