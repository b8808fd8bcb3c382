// The text renderer of the terminal screen: writes runs of host characters into character
// cells on a QPainter, sending characters through the character map to font slots or to the
// hand-drawn box lines and shades, so that every cell size shows the host's PC set and lines
// of neighbouring cells meet. It also measures fonts and fits them to a cell.
#pragma once

#include <QColor>
#include <QPainter>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "terminal/CharMap.h"
#include "terminal/FontFitting.h"
#include "terminal/LineGeometry.h"
#include "terminal/LogFont.h"
#include "terminal/TerminalColors.h"
#include "terminal/ui/ScreenFont.h"

namespace terminal::ui {

// General flags bits of the display options.
inline constexpr uint32_t kGenSemiGrMapping = 0x100, kGenControlsMapping = 0x200;

// Font kind word.
inline constexpr uint16_t kFontTrueType = 0x01, kFontInstalled = 0x02, kFontOem = 0x04,
                          kFontControlsMapping = 0x08, kFontSemiGrMapping = 0x10;

class CFontMapper {
public:
    CFontMapper();
    ~CFontMapper();
    CFontMapper(const CFontMapper &) = delete;
    CFontMapper &operator=(const CFontMapper &) = delete;

    QPainter *SetDC(QPainter *dc);
    void SetTextColor(COLORREF colour);
    void SetBkColor(COLORREF colour);
    COLORREF textColor() const { return m_textColor; }
    COLORREF bkColor() const { return m_bkColor; }
    // Screen hard copies: white backgrounds, black text.
    void SetMonochrome(bool on) { m_monochrome = on; }
    // The display options "SemiGR Mapping" and "Controls Mapping" (general flags bits).
    void SetDisplayFlags(uint32_t genFlags) { m_genFlags = genFlags; }

    // Installs lf for a character cell; the same font, cell and options again change nothing.
    void SetCellFont(int cellWidth, int cellHeight, const LogFont &lf);
    const LogFont &GetLogFont() const { return m_logFont; }
    uint16_t fontKind() const { return m_fontKind; }
    int cellWidth() const { return m_charWidth; }
    int cellHeight() const { return m_charHeight; }
    const CharMap &charMap() const { return m_map; }
    const LineGeometry &lineGeometry() const { return m_geometry; }
    // Counts of what SetCellFont rebuilt, so callers see that a repeated font is free.
    unsigned fontBuilds() const { return m_fontBuilds; }

    // Writes a run at a pixel position (top-left of its first cell).
    void TextOutAt(int x, int y, std::span<const uint8_t> text);
    void DrawSemigr(int x, int y, uint32_t entry, int count);

    // Font measuring and fitting.
    static FontMeasure MeasureFont(const LogFont &lf, uint32_t mask, CharMap *markMissing = nullptr);
    static void SetFontSize(LogFont &lf, int cellWidth, int cellHeight, uint32_t mask, bool needUniform);
    static bool IsOemFont(const LogFont &lf);
    static bool IsTrueTypeFont(const LogFont &lf);

private:
    void plainOut(int x, int y, std::span<const uint8_t> text);
    void drawGlyphs(const ScreenFont &font, int x, int y, std::span<const uint8_t> codes, QColor colour);
    void fillCells(int x, int y, int count);
    void drawRun(int x, int y, uint32_t entry, int count);
    void drawSlotRun(int x, int y, uint32_t entry, int count);
    const ScreenFont *slotFont(unsigned slot);
    void defineSlots();

    QPainter *m_dc = nullptr;
    COLORREF m_textColor = 0xFFFFFF, m_bkColor = 0;
    bool m_monochrome = false;
    uint32_t m_genFlags = kGenSemiGrMapping | kGenControlsMapping;
    LogFont m_logFont;
    bool m_installed = false;
    uint16_t m_fontKind = 0;
    int m_charWidth = 8, m_charHeight = 16;
    int m_slotWidth = 0, m_slotHeight = 0;
    LineGeometry m_geometry;
    CharMap m_map{};
    ScreenFont m_main;
    // Slot fonts by face, shared by the slots of one face.
    std::map<std::string, std::unique_ptr<ScreenFont>, std::less<>> m_slotFonts;
    std::array<const FontSlotDef *, 16> m_slots{};
    unsigned m_fontBuilds = 0;
};

} // namespace terminal::ui
