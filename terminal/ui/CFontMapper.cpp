// The renderer's screen path: mapped text output, plain runs as glyph runs on the cell grid,
// font slots, font installation, measuring and fitting. The box lines are in Semigraphics.cpp.
#include "terminal/ui/CFontMapper.h"

#include <QGlyphRun>
#include <cmath>
#include <deque>
#include <mutex>
#include <optional>

namespace terminal::ui {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    // std::tolower is undefined for negative values, so each byte goes through uint8_t; characters
    // above 0x7F would otherwise be negative where char is signed.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(uint8_t(text[i])) != std::tolower(uint8_t(prefix[i])))
            return false;
    return true;
}

// The size stays at its default here; slotFont has SetFontSize fit it to the cell afterwards.
// Weight, italic and underline follow the main font, except that "Terminal" is fixed at weight
// 400.
LogFont slotLogFont(const FontSlotDef &def, const LogFont &current)
{
    LogFont lf;
    lf.weight = current.weight;
    lf.italic = current.italic;
    lf.underline = current.underline;
    lf.face = std::string(def.face);
    if (def.face == "Terminal") {
        lf.charSet = OEM_CHARSET;
        lf.outPrecision = 1;
        lf.pitchAndFamily = 0x31;
        lf.weight = 400;
    } else if (def.face == "Symbol") {
        lf.outPrecision = 4;
    }
    return lf;
}

// What fitting measured, by font and code mask: the fits a start makes (the window's first size,
// then its shown size) scan the same small sizes upwards, and each measure loads 200 glyphs.
class MeasureMemo {
public:
    std::optional<FontMeasure> find(const LogFont &lf, uint32_t mask)
    {
        const std::lock_guard lock(m_mutex);
        for (const Entry &e : m_entries)
            if (e.mask == mask && e.font == lf)
                return e.measure;
        return std::nullopt;
    }
    // When 128 entries are held the oldest goes first. The lock covers only the list, not the
    // measuring, so two threads may store the same font twice; find then returns the earlier
    // entry.
    void keep(const LogFont &lf, uint32_t mask, const FontMeasure &m)
    {
        const std::lock_guard lock(m_mutex);
        if (m_entries.size() >= kEntries)
            m_entries.erase(m_entries.begin());
        m_entries.push_back({lf, mask, m});
    }

private:
    static constexpr size_t kEntries = 128;
    struct Entry {
        LogFont font;
        uint32_t mask;
        FontMeasure measure;
    };
    std::mutex m_mutex;
    std::deque<Entry> m_entries;
};

// One memo serves every renderer, since the fitting that uses it is static; it is made on first
// use.
MeasureMemo &measureMemo()
{
    static MeasureMemo memo;
    return memo;
}

} // namespace

CFontMapper::CFontMapper() { BuildCharMap(m_map); }
CFontMapper::~CFontMapper() = default;

// A null dc changes nothing and just returns the current painter. A different painter gets a new
// device, which has to be told the alignment again.
QPainter *CFontMapper::SetDC(QPainter *dc)
{
    if (dc && (dc != m_dc || !m_device)) {
        m_dc = dc;
        m_device = std::make_unique<PainterDevice>(*dc);
        m_device->setTextAlign(m_textAlign);
    }
    return m_dc;
}

// Monochrome mode takes effect when a colour is set, so switching it leaves the present colours
// alone until the next call here or to SetBkColor.
void CFontMapper::SetTextColor(COLORREF colour)
{
    m_textColor = m_monochrome ? 0 : colour;
    if (m_formatter)
        m_formatter->SetTextColor(device(), m_textColor, true);
}

void CFontMapper::SetBkColor(COLORREF colour)
{
    m_bkColor = m_monochrome ? 0xFFFFFF : colour;
    if (m_formatter)
        m_formatter->SetBkColor(device(), m_bkColor, true);
}

bool CFontMapper::IsOemFont(const LogFont &lf)
{
    return startsWithNoCase(lf.face, "Video Terminal") || startsWithNoCase(lf.face, "MS LineDraw") ||
           lf.face.find("ZAV WorkStation") != std::string::npos || lf.charSet != ANSI_CHARSET;
}

// Every installed font here is a scalable outline font.
bool CFontMapper::IsTrueTypeFont(const LogFont &) { return true; }

// With a mask, only the characters mapped to that slot are measured; with mask 0, those the
// character map leaves to the main font. The width is the widest advance in whole pixels. A font
// that cannot be made gives a default measure and leaves markMissing untouched.
FontMeasure CFontMapper::MeasureFont(const LogFont &lf, uint32_t mask, CharMap *markMissing)
{
    const CodeReading reading = mask ? CodeReading::Slot : IsOemFont(lf) ? CodeReading::Oem : CodeReading::Ansi;
    const ScreenFont font(lf, reading);
    FontMeasure m{0, font.lineHeight(), true};
    if (!font.valid())
        return {};
    CharMap fresh = BuildCharMap();
    CharMap &map = markMissing ? *markMissing : fresh;
    std::vector<uint8_t> measured;
    measured.reserve(256);
    for (unsigned code = 0; code < 256; ++code) {
        if (mask) {
            // All bits of the mask must be present in the entry, and the font is asked for the
            // mapped code, not the host's.
            if ((map[code] & mask) == mask)
                measured.push_back(mapCode(map[code]));
        } else if (map[code] == 0) {
            if (font.hasGlyph(uint8_t(code)))
                measured.push_back(uint8_t(code));
            else
                map[code] |= kMapMissing; // an absent character is shown as a blank and must not widen the cell
        }
    }
    for (const double advance : font.advances(measured)) {
        // Rounds up to whole pixels but forgives a hundredth of measuring noise: 8.005 gives 8,
        // while 8.3 gives 9.
        const int width = int(std::ceil(advance - 0.01));
        if (width == m.width)
            continue;
        // The first width only sets the measure; a later different one ends uniformity. Advances
        // 7, 7, 9 give width 9, not uniform.
        if (m.width != 0)
            m.uniform = false;
        m.width = std::max(m.width, width);
    }
    return m;
}

void CFontMapper::SetFontSize(LogFont &lf, int cellWidth, int cellHeight, uint32_t mask, bool needUniform)
{
    FitFontToCell(lf, cellWidth, cellHeight, needUniform, IsTrueTypeFont(lf), [mask](const LogFont &probe) {
        if (const std::optional<FontMeasure> known = measureMemo().find(probe, mask))
            return *known;
        const FontMeasure m = MeasureFont(probe, mask);
        measureMemo().keep(probe, mask, m);
        return m;
    });
}

void CFontMapper::SetCellFont(int cellWidth, int cellHeight, const LogFont &lf)
{
    const bool controls = m_genFlags & kGenControlsMapping;
    const bool semigr = m_genFlags & kGenSemiGrMapping;
    const uint16_t kind = uint16_t(kFontInstalled | (IsTrueTypeFont(lf) ? kFontTrueType : 0) |
                                   (IsOemFont(lf) ? kFontOem : 0) | (controls ? kFontControlsMapping : 0) |
                                   (semigr ? kFontSemiGrMapping : 0));
    // The cell size is part of what is installed: the line geometry and slots follow it.
    if (m_installed && lf == m_logFont && kind == m_fontKind && cellWidth == m_charWidth &&
        cellHeight == m_charHeight)
        return;
    m_charWidth = cellWidth;
    m_charHeight = cellHeight;
    m_logFont = lf;
    m_fontKind = kind;
    m_installed = true;

    // The main font must exist before the loop below asks it for glyphs, and the map is rebuilt
    // first so that marks left by the previous font disappear. ActivateCharMap comes last because
    // it works on the finished marks.
    m_main = ScreenFont(lf, (kind & kFontOem) ? CodeReading::Oem : CodeReading::Ansi);
    BuildCharMap(m_map);
    for (unsigned code = 0; code < 256; ++code)
        if (m_map[code] == 0 && !m_main.hasGlyph(uint8_t(code)))
            m_map[code] |= kMapMissing;
    CalcLineGeometry(m_geometry, cellWidth, cellHeight);
    // Slot fonts are fitted to one cell size, so a new size drops them. While controls mapping is
    // off the recorded size stays, and the comparison is made again once it is on.
    if (controls && (cellWidth != m_slotWidth || cellHeight != m_slotHeight))
        defineSlots();
    ActivateCharMap(m_map, semigr, controls);
}

void CFontMapper::defineSlots()
{
    m_slotWidth = m_charWidth;
    m_slotHeight = m_charHeight;
    m_slotFonts.clear();
    m_slots.fill(nullptr);
    for (const FontSlotDef &def : kFontSlots)
        m_slots[def.slot] = &def;
}

// Fonts are made on first use and kept by face, so the first slot asked for decides the fit for
// all slots sharing that face. A face that fails is kept as null and not tried again until the
// slots are redefined. Callers must handle null.
const ScreenFont *CFontMapper::slotFont(unsigned slot)
{
    const FontSlotDef *def = m_slots[slot];
    if (!def)
        return nullptr;
    auto at = m_slotFonts.find(def->face);
    if (at == m_slotFonts.end()) {
        LogFont lf = slotLogFont(*def, m_logFont);
        // The slot's value is the mask, so the fit considers only the characters this slot shows;
        // they need not be equally wide.
        SetFontSize(lf, m_charWidth, m_charHeight, def->value, false);
        auto font = std::make_unique<ScreenFont>(lf, CodeReading::Slot);
        // A font that cannot be made leaves the slot empty: its characters use the main font.
        at = m_slotFonts.emplace(std::string(def->face), font->valid() ? std::move(font) : nullptr).first;
    }
    return at->second.get();
}

void CFontMapper::fillCells(int x, int y, int count)
{
    m_dc->fillRect(x, y, count * m_charWidth, m_charHeight, toQColor(m_bkColor));
}

void CFontMapper::drawGlyphs(const ScreenFont &font, int x, int y, std::span<const uint8_t> codes, QColor colour)
{
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(qsizetype(codes.size()));
    positions.reserve(qsizetype(codes.size()));
    // The glyph sits on a baseline centred in the cell; each glyph starts at its own cell.
    const double extra = (m_charHeight - font.lineHeight()) / 2.0;
    // For a 16 pixel cell, line height 14 and ascent 11, extra is 1 and the baseline lands on 12.
    const double baseline = std::floor(extra + font.ascent() + 0.5);
    const double scale = font.xScale();
    for (size_t i = 0; i < codes.size(); ++i) {
        // Skipped characters still count in i, so those after them keep their own cells.
        if (codes[i] == ' ' || !font.glyph(codes[i]))
            continue;
        glyphs.push_back(font.glyph(codes[i]));
        // The painter is scaled horizontally below, so positions are divided by the scale first:
        // cell 3 of width 8 at scale 0.5 is placed at 48 and appears at 24.
        positions.push_back(QPointF(double(i) * m_charWidth / scale, baseline));
    }
    if (!glyphs.isEmpty()) {
        QGlyphRun run;
        run.setRawFont(font.raw());
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        m_dc->save();
        // Translating before scaling keeps x itself unscaled.
        m_dc->translate(x, y);
        if (scale != 1.0)
            m_dc->scale(scale, 1.0);
        m_dc->setPen(colour);
        m_dc->drawGlyphRun(QPointF(0, 0), run);
        m_dc->restore();
    }
    const int width = int(codes.size()) * m_charWidth;
    if (font.underline())
        m_dc->fillRect(x, y + int(baseline) + 1, width, 1, colour);
    if (font.strikeOut())
        m_dc->fillRect(x, y + int(baseline - font.ascent() / 3), width, 1, colour);
}

void CFontMapper::plainOut(int x, int y, std::span<const uint8_t> text)
{
    if (text.empty())
        return;
    fillCells(x, y, int(text.size()));
    drawGlyphs(m_main, x, y, text, toQColor(m_textColor));
}

void CFontMapper::drawSlotRun(int x, int y, uint32_t entry, int count)
{
    fillCells(x, y, count);
    const ScreenFont *font = slotFont(mapSlot(entry));
    const std::vector<uint8_t> codes(size_t(count), mapCode(entry));
    drawGlyphs(font ? *font : m_main, x, y, codes, toQColor(m_textColor));
}

void CFontMapper::drawRun(int x, int y, uint32_t entry, int count)
{
    if (entry & kMapHandDrawn)
        DrawSemigr(x, y, entry, count);
    else
        drawSlotRun(x, y, entry, count);
}

// Splits the text into plain stretches and runs of equal mapped entries. With cells 8 wide and x
// 0, "AB", two equal horizontal line characters and "C" give "AB" at 0, one run of two at 16, and
// "C" at 32.
void CFontMapper::TextOutAt(int x, int y, std::span<const uint8_t> text)
{
    if (!m_dc || text.empty())
        return;
    size_t plainStart = 0;
    uint32_t pending = 0;
    size_t pendingStart = 0;
    int pendingCount = 0;
    auto flushPending = [&] {
        if (pendingCount)
            drawRun(x + int(pendingStart) * m_charWidth, y, pending, pendingCount);
        pendingCount = 0;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t entry = m_map[text[i]];
        if (!(entry & kMapActive)) {
            // Plain text between two equal mapped characters must end the run, or the second would
            // be counted as the first one's neighbour.
            flushPending();
            continue;
        }
        plainOut(x + int(plainStart) * m_charWidth, y, text.subspan(plainStart, i - plainStart));
        plainStart = i + 1;
        // pending keeps its old value after a flush, so the count must be tested too.
        if (pendingCount && entry == pending) {
            ++pendingCount;
        } else {
            flushPending();
            pending = entry;
            pendingStart = i;
            pendingCount = 1;
        }
        // Only horizontal lines are drawn as runs; every other hand-drawn cell goes at once.
        if ((entry & kMapHandDrawn) && !(entry & kMapHorizontalRun))
            flushPending();
    }
    // Only one of these two draws: after a mapped last character the plain rest is empty, after a
    // plain one the run is already flushed.
    flushPending();
    plainOut(x + int(plainStart) * m_charWidth, y, text.subspan(plainStart));
}

} // namespace terminal::ui
