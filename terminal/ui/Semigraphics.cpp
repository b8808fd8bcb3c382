// The hand-drawn characters of the renderer: box lines as strokes of the line weight placed by
// the line geometry, and the four shades as 8 x 8 patterns. Each cell run is clipped to its
// own cells, so neighbouring cells meet edge to edge at any cell size.
#include <QBitmap>
#include <QBrush>

#include "terminal/ui/CFontMapper.h"

namespace terminal::ui {

namespace {

// Stroke coordinates relative to the cell: X, X+sx, X+dx, X+W-dx, X-1, X+W, X+W-1, X+n*W.
enum Xs : uint8_t { X0, XS, XD, XWD, XM1, XW, XW1, XN };
// Y, Y+sy, Y+dy, Y+H-dy, Y-1, Y+H.
enum Ys : uint8_t { Y0, YS, YD, YHD, YM1, YH };

struct Point {
    Xs x;
    Ys y;
};
struct Stroke {
    uint8_t points;
    Point p[3];
};
struct Strokes {
    uint8_t count;
    Stroke s[4];
};

constexpr Stroke kVert{2, {{XS, Y0}, {XS, YH}}};
constexpr Stroke kHorz1{2, {{X0, YS}, {XW, YS}}};

// Index: the operation number - 1 (VERT .. ULC); the shades are filled, not stroked.
constexpr Strokes kStrokes[22] = {
    {1, {kVert}},                                                                    // VERT
    {2, {kVert, {2, {{XS, YS}, {XM1, YS}}}}},                                        // RI
    {3, {{2, {{XWD, Y0}, {XWD, YH}}}, {3, {{X0, YD}, {XD, YD}, {XD, YM1}}},
         {3, {{X0, YHD}, {XD, YHD}, {XD, YH}}}}},                                     // DRI
    {2, {{2, {{XD, Y0}, {XD, YH}}}, {2, {{XWD, Y0}, {XWD, YH}}}}},                   // DVER
    {2, {{3, {{XD, YH}, {XD, YHD}, {XM1, YHD}}}, {3, {{XWD, YH}, {XWD, YD}, {XM1, YD}}}}}, // DURC
    {2, {{3, {{XD, Y0}, {XD, YD}, {XM1, YD}}}, {3, {{XWD, Y0}, {XWD, YHD}, {XM1, YHD}}}}}, // DLRC
    {1, {{3, {{XS, YH}, {XS, YS}, {XM1, YS}}}}},                                     // URC
    {1, {{3, {{XS, Y0}, {XS, YS}, {XW, YS}}}}},                                      // LLC
    {2, {kHorz1, {2, {{XS, YS}, {XS, YM1}}}}},                                       // DI
    {2, {kHorz1, {2, {{XS, YS}, {XS, YH}}}}},                                        // UI
    {2, {kVert, {2, {{XS, YS}, {XW, YS}}}}},                                         // LI
    {1, {{2, {{X0, YS}, {XN, YS}}}}},                                                // HORZ
    {2, {kVert, kHorz1}},                                                            // FWI
    {2, {{3, {{XD, Y0}, {XD, YHD}, {XW, YHD}}}, {3, {{XWD, Y0}, {XWD, YD}, {XW, YD}}}}},   // DLLC
    {2, {{3, {{XD, YH}, {XD, YD}, {XW, YD}}}, {3, {{XWD, YH}, {XWD, YHD}, {XW, YHD}}}}},   // DULC
    {3, {{2, {{X0, YHD}, {XW, YHD}}}, {3, {{X0, YD}, {XD, YD}, {XD, YM1}}},
         {3, {{XW1, YD}, {XWD, YD}, {XWD, YM1}}}}},                                   // DDI
    {3, {{2, {{X0, YD}, {XW, YD}}}, {3, {{X0, YHD}, {XD, YHD}, {XD, YH}}},
         {3, {{XW1, YHD}, {XWD, YHD}, {XWD, YH}}}}},                                  // DUI
    {4, {{2, {{XD, Y0}, {XD, YH}}}, {3, {{XWD, Y0}, {XWD, YD}, {XW, YD}}},
         {2, {{XWD, YHD}, {XW, YHD}}}, {2, {{XWD, YHD}, {XWD, YH}}}}},               // DLI
    {2, {{2, {{X0, YD}, {XN, YD}}}, {2, {{X0, YHD}, {XN, YHD}}}}},                   // DHRZ
    {4, {{3, {{X0, YD}, {XD, YD}, {XD, YM1}}}, {3, {{XW, YD}, {XWD, YD}, {XWD, YM1}}},
         {3, {{X0, YHD}, {XD, YHD}, {XD, YH}}}, {3, {{XW, YHD}, {XWD, YHD}, {XWD, YH}}}}}, // DWFI
    {1, {{3, {{XS, Y0}, {XS, YS}, {XM1, YS}}}}},                                     // LRC
    {1, {{3, {{XS, YH}, {XS, YS}, {XW, YS}}}}},                                      // ULC
};

// Light, medium and dark shades; the full block is a solid fill.
constexpr uchar kShadePatterns[3][8] = {
    {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD},
};

} // namespace

void CFontMapper::DrawSemigr(int x, int y, uint32_t entry, int count)
{
    if (!m_dc)
        return;
    const int W = m_charWidth, H = m_charHeight;
    fillCells(x, y, count);
    const QColor colour(GetRValue(m_textColor), GetGValue(m_textColor), GetBValue(m_textColor));
    const unsigned op = entry & 0xFF;
    const QRect cells(x, y, count * W, H);

    if (op >= RULC && op <= RLLC) {
        if (op == RLLC) {
            m_dc->fillRect(cells, colour);
            return;
        }
        const QBitmap pattern = QBitmap::fromData(QSize(8, 8), kShadePatterns[op - RULC], QImage::Format_MonoLSB);
        m_dc->save();
        m_dc->setBrushOrigin(0, 0);
        m_dc->setBackgroundMode(Qt::TransparentMode);
        m_dc->fillRect(cells, QBrush(colour, pattern));
        m_dc->restore();
        return;
    }
    if (op < VERT || op > ULC)
        return;

    const LineGeometry &g = m_geometry;
    const int w = std::max(g.weight, 1);
    const int xs[] = {x, x + g.sx, x + g.dx, x + W - g.dx, x - 1, x + W, x + W - 1, x + count * W};
    const int ys[] = {y, y + g.sy, y + g.dy, y + H - g.dy, y - 1, y + H};
    // A stroke is a band of the line weight centred on its line; its ends reach half a weight
    // beyond each point so the bands of a corner overlap, and the cells clip what spills over.
    m_dc->save();
    m_dc->setClipRect(cells);
    const Strokes &strokes = kStrokes[op - 1];
    for (unsigned i = 0; i < strokes.count; ++i) {
        const Stroke &s = strokes.s[i];
        for (unsigned p = 1; p < s.points; ++p) {
            const int x1 = xs[s.p[p - 1].x], y1 = ys[s.p[p - 1].y];
            const int x2 = xs[s.p[p].x], y2 = ys[s.p[p].y];
            const int left = std::min(x1, x2) - w / 2, top = std::min(y1, y2) - w / 2;
            m_dc->fillRect(left, top, std::abs(x2 - x1) + w, std::abs(y2 - y1) + w, colour);
        }
    }
    m_dc->restore();
}

} // namespace terminal::ui
