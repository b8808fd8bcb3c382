// The text renderer of the terminal screen: writes runs of host characters into character
// cells on a QPainter, sending characters through the character map to font slots or to the
// hand-drawn box lines and shades, so that every cell size shows the host's PC set and lines
// of neighbouring cells meet. It also measures fonts and fits them to a cell. A renderer made
// for printing owns a text formatter and fronts it: positions, units, fonts by attribute word,
// colours, alignment and text go to the formatter, which lays the text out in print rectangles
// (CFontMapperPrint.cpp).
#pragma once

#include <QColor>
#include <QPainter>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "terminal/CTextFormatter.h"
#include "terminal/CharMap.h"
#include "terminal/FontFitting.h"
#include "terminal/LineGeometry.h"
#include "terminal/LogFont.h"
#include "terminal/TerminalColors.h"
#include "terminal/Units.h"
#include "terminal/ui/PainterDevice.h"
#include "terminal/ui/ScreenFont.h"

namespace terminal::ui {

// General flags bits of the display options.
inline constexpr uint32_t kGenSemiGrMapping = 0x100, kGenControlsMapping = 0x200;

// Font kind word.
inline constexpr uint16_t kFontTrueType = 0x01, kFontInstalled = 0x02, kFontOem = 0x04,
                          kFontControlsMapping = 0x08, kFontSemiGrMapping = 0x10;

// Attribute (style) word bits of the font operations.
inline constexpr uint16_t kStyleItalic = 0x01, kStyleBold = 0x02, kStyleUnderline = 0x04,
                          kStyleCompressed = 0x08, kStyleDoubleWidth = 0x10, kStyleDoubleHeight = 0x20,
                          kStyleStrikeOut = 0x80, kStyleSemiCompressed = 0x100, kStyleSizeBits = 0x138;

// The window that owns a printing renderer (the print renderer, a host text window): it takes
// the formatter's notifications, which the renderer hands on unchanged.
class FontMapperOwner {
public:
    virtual ~FontMapperOwner() = default;
    virtual void OnFormatterNextRow() = 0; // a wrapped line was written
    virtual void OnFormatterEndRect() = 0; // a cell of a table row is current: next row there
    virtual void OnFormatterText(std::string_view text) = 0; // a text field for the current cell
};

class CFontMapper : private FormatterOutput {
public:
    // The screen's renderer: no formatter.
    CFontMapper();
    // A renderer for the printer (printMode) or a host text window (wantFormatter): either
    // owns a formatter. Lines are filled shapes here, so there is no line pen to reuse.
    CFontMapper(FontMapperOwner *owner, bool printMode, bool wantFormatter, bool reusePen);
    ~CFontMapper() override;
    CFontMapper(const CFontMapper &) = delete;
    CFontMapper &operator=(const CFontMapper &) = delete;

    QPainter *SetDC(QPainter *dc);
    void SetTextColor(COLORREF colour);
    void SetBkColor(COLORREF colour);
    COLORREF textColor() const { return m_textColor; }
    // Screen hard copies: white backgrounds, black text.
    void SetMonochrome(bool on) { m_monochrome = on; }
    // The display options "SemiGR Mapping" and "Controls Mapping" (general flags bits).
    void SetDisplayFlags(uint32_t genFlags) { m_genFlags = genFlags; }

    // Installs lf for a character cell; the same font, cell and options again change nothing.
    void SetCellFont(int cellWidth, int cellHeight, const LogFont &lf);
    // The current font; under a formatter the one its runs take (it hands each one over).
    const LogFont &GetLogFont() const { return m_logFont; }
    int cellWidth() const { return m_charWidth; }
    int cellHeight() const { return m_charHeight; }

    // Writes a run at a pixel position (top-left of its first cell).
    void TextOutAt(int x, int y, std::span<const uint8_t> text);
    void DrawSemigr(int x, int y, uint32_t entry, int count);

    // Font measuring and fitting.
    static FontMeasure MeasureFont(const LogFont &lf, uint32_t mask, CharMap *markMissing = nullptr);
    static void SetFontSize(LogFont &lf, int cellWidth, int cellHeight, uint32_t mask, bool needUniform);
    static bool IsOemFont(const LogFont &lf);
    static bool IsTrueTypeFont(const LogFont &lf);

    // ---- Positions and units (printer and host text windows).
    void SetClipRect(int x, int y, int width, int height, QPainter *dc);
    bool SetPixelCoordinates(int x, int y, bool toFormatter);
    bool SetCellPos(int x, int y, bool inUnits, bool toFormatter);
    void CarriageReturn();
    bool NextRow(int x, int &y);
    void SetColsRows(int columns, int rows);
    void SetUnits(uint32_t unitWord, int columns, int rows);
    uint32_t unitWord() const { return m_unitWord; }
    void AngleToDegrees(uint32_t unitWord, int16_t &angle) const;
    void ConvertUnits(uint32_t unitWord, int *x, int *y, int *width, int *height) const;
    void GetTextPos(int &x, int &y);
    int cellDx() const { return m_dx; }
    int cellDy() const { return m_dy; }
    void SetBkMode(int mode);

    // ---- Fonts by attribute word.
    void SelFont(LogFont lf, QPainter *dc, bool useUnit, uint32_t unitWord, uint16_t style, int size);
    void SetAttrFont(uint16_t style, QPainter *dc, int columns, int rows, int size);
    void ResetFontSize(QPainter *dc, int columns, int rows);
    void ChangeAttrFont(uint16_t style, QPainter *dc, int size);
    // layout: unit word, rows, columns, area unit word, area width, area height.
    bool SetFontSpec(const LogFont &lf, QPainter *dc, const std::array<int32_t, 6> &layout, uint16_t style);
    void StyleToLogFont(uint16_t style, LogFont &lf);
    uint16_t GetStyle() const;

    // ---- Text.
    void OutText(std::span<const uint8_t> text, QPainter *dc);
    static std::string OemToAnsiAppend(std::string out, std::span<const uint8_t> text);

    // ---- Formatter front: each does nothing (or answers 0) without a formatter.
    CTextFormatter *GetTextFormatter() const { return m_formatter.get(); }
    bool SetTextPos(int x, int y, int rectIndex);
    int PrintInRects(QPainter *dc, std::string_view text, char separator);
    void SetTextAngle(int16_t angle);
    int16_t GetTextAngle() const;
    void FlushFormatter(QPainter *dc);
    void FlushPage();
    int FlushLine(bool last);
    PixelRect GetPrintRect() const;
    int GetFormatterState() const;
    bool SetRectAttrs(int index, int lastPage, uint16_t flags);
    void DrawRectFrame();
    void FillPrintRect(int mode);
    CPrtRect *GetCurrPrintRect() const;
    bool SelectPrintRect(QPainter *dc, CPrtRect *rect);
    void SetFormatterStyle(uint16_t style);
    void SetPageMode(int mode, QPainter *dc);
    void SetAlignWord(uint16_t word);
    bool IsPageFull() const;
    void SetFormatterFlag(bool keepState);
    int FlushPrintTable();
    void SetTextAlign(uint16_t alignWord, QPainter *dc);
    int AdvancePrintRect(int count, QPainter *dc);
    bool AddPrintRect(QPainter *dc, const PixelRect &rect, int index, int firstPage, int lastPage, uint16_t flags);
    bool GoToPrintRect(int index, QPainter *dc);
    void FreeResources();

private:
    // The formatter's notifications and its clip rectangle.
    void OnNextRow() override;
    void OnSetBkMode(int mode) override;
    void OnEndRect() override;
    void OnText(std::string_view text) override;
    void AdoptFont(const LogFont &font) override;
    void SetHandDrawnSemigr(bool on) override;
    void SetPrintClip(FormatDevice *dc, const PixelRect *rect) override;

    FormatDevice *device() const { return m_device.get(); }
    UnitDevice unitDevice() const;
    void selectAttrFontInPixels(uint16_t style, int columns, int rows);
    void plainOut(int x, int y, std::span<const uint8_t> text);
    void drawGlyphs(const ScreenFont &font, int x, int y, std::span<const uint8_t> codes, QColor colour);
    void fillCells(int x, int y, int count);
    void drawRun(int x, int y, uint32_t entry, int count);
    void drawSlotRun(int x, int y, uint32_t entry, int count);
    const ScreenFont *slotFont(unsigned slot);
    void defineSlots();
    void ClipTo(const PixelRect &rect, QPainter *dc);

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

    // The printer half.
    FontMapperOwner *m_owner = nullptr;
    bool m_printMode = false;
    std::unique_ptr<CTextFormatter> m_formatter;
    std::unique_ptr<PainterDevice> m_device; // the output painter as the formatter's device
    int m_columns = 80, m_rows = 58;
    int m_dx = 8, m_dy = 16;
    QPoint m_curr;
    PixelRect m_clip;
    uint16_t m_style = 0;
    uint32_t m_fontUnit = kUnitPixels, m_positionUnit = kUnitCells;
    int m_unitColumns = 80, m_unitRows = 58;
    int m_unitCellWidth = 0, m_unitCellHeight = 0;
    std::unique_ptr<LogFont> m_baseLogFont;
    uint32_t m_textAlign = TA_BASELINE;
    int m_bkMode = OPAQUE;
    uint32_t m_unitWord = kDefaultUnitWord;
};

} // namespace terminal::ui
