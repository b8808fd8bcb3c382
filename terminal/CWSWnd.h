// The character-cell terminal window without its drawing: the live screen buffer, the cursor
// with its pending wrap, the output batch, the control-character and emulation-command tables,
// attributes, scrolling and sizes. Drawing goes through WSWndDisplay.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "terminal/CScreenBuf.h"
#include "terminal/EmuCommands.h"
#include "terminal/EmuData.h"
#include "terminal/WSWndDisplay.h"

namespace terminal {

class CWSWnd;
class EmuClass;

// State that all terminal windows of the program share.
struct WSWndShared {
    // The output batch: printable bytes waiting to be written as one run.
    static constexpr size_t kBatchSize = 200;
    std::array<uint8_t, kBatchSize> batch{};
    size_t batchCount = 0;
    bool monitorDisplay = false; // MON: every byte, control bytes too, is shown
    bool deferredRepaint = false; // from the session profile
    // The window whose caret stays hidden through a run of its own commands and control bytes
    // (see CWSWnd::EndOutput).
    CWSWnd *caretHeldBy = nullptr;

    static WSWndShared &process();
};

// What a window reads of its owner at each use: the application's general flags word (the
// colour dialog changes its colour modes) and the engine that the back-to-synchronous
// commands return to synchronous mode. Unset: no flags, no engine.
struct WSWndOwner {
    std::function<uint32_t()> genFlags;
    std::function<EmuClass *()> engine;
};

class CWSWnd {
public:
    // Attribute state bits.
    static constexpr uint8_t kAttrHalf = 0x01, kAttrReverse = 0x02, kAttrBlink = 0x04,
                             kAttrUnderline = 0x08, kAttrNoScroll = 0x10;

    struct ControlEntry {
        void (*plain)(CWSWnd &);
        void (*withArg)(CWSWnd &, uint16_t);
        uint16_t arg;
    };
    struct CommandEntry {
        void (*withData)(CWSWnd &, EmuData &) = nullptr;
        void (*plain)(CWSWnd &) = nullptr;
        bool held = false;
        bool muted = true;
        bool backToSync = false;
        // The handler only changes the window's own state: it neither paints, waits nor calls
        // out, so it runs inside a run of output without showing and hiding the caret again.
        bool quiet = false;
    };

    CWSWnd(uint16_t cols, uint16_t rows, uint32_t windowNumber = 0,
           WSWndShared &shared = WSWndShared::process(), WSWndOwner owner = {});
    virtual ~CWSWnd();
    CWSWnd(const CWSWnd &) = delete;
    CWSWnd &operator=(const CWSWnd &) = delete;

    void setDisplay(WSWndDisplay *display) { m_display = display ? display : &m_noDisplay; }

    // Output of the engine.
    void PutChar(uint8_t c);
    void PutText(std::span<const uint8_t> run);
    void ExecCommand(int command, EmuData &data);
    // Writes the batched output; paintNow also ends the run of output.
    virtual void FlushOutput(bool paintNow);
    void WriteText(std::span<const uint8_t> text, bool notify);
    // Ends a run of output. The first command or control byte of a run ends the selection and
    // hides the caret; the caret shows again, at the cursor, only here, as it did after each of
    // them. Callers: the end of a block (FlushOutput(true)), a posted message, a command that is
    // not quiet, anyone who runs a command outside the engine's blocks.
    void EndOutput();

    // Cursor and lines.
    virtual void AdvanceCursor(unsigned count);
    virtual void LineFeed();
    virtual void CarriageReturn();
    virtual void SetCursorPos(uint16_t col, uint16_t row);
    struct Pos {
        uint16_t col, row;
    };
    virtual Pos GetCursorPos() const;

    // Screen operations.
    virtual bool ResizeBuffer(uint16_t cols, uint16_t rows);
    virtual void EraseToEndOfScreen();
    virtual void EraseUnprotected();
    virtual void ScrollLinesAt(Cell cell, bool deleteLine, uint16_t row);
    virtual void ApplyScreenAttr(unsigned flags);
    void ClearRect(const CellRect *cells);
    void SetFillChar(uint8_t c, bool repaint);
    Cell GetBlankCell() const;
    void CopyCellsFrom(const CWSWnd &other, CellRect cells, uint16_t col, uint16_t row);
    void EnableUpdate(bool live);
    void RepaintAll() { repaint({0, 0, m_cols - 1, m_rows - 1}); }
    bool IsShowEnabled() const { return m_live; }
    void SetTitle(std::string_view title);

    // Attributes and colours.
    uint8_t attrState() const { return m_attr; }
    void SetAttr(uint8_t state) { m_attr = state; }
    void SetAttrColors(uint8_t fn, uint8_t bn, uint8_t fa, uint8_t ba);
    const std::array<uint8_t, 16> &attrMap() const { return m_attrMap; }
    bool cursorOn() const { return m_cursorOn; }
    int caretHeight() const { return m_caretHeight; }

    // Sizes.
    struct Size {
        uint16_t cols, rows;
    };
    virtual Size GetScreenSize() const;
    virtual Size GetVisibleSize() const;
    virtual Size GetViewSize() const;
    void setVisibleSize(uint16_t cols, uint16_t rows);
    void SetBufferWidthMode(bool on);
    void setFollowCursor(bool horizontal, bool vertical);
    Pos scrollOrigin() const { return {m_originCol, m_originRow}; }
    void setCellHeight(int pixels) { m_cellHeight = pixels; }

    uint32_t windowNumber() const { return m_number; }
    const CScreenBuf &buffer() const { return m_buffer; }
    CScreenBuf &buffer() { return m_buffer; }
    // What is shown: the frozen copy while live display is off, else the live buffer.
    const CScreenBuf &shownBuffer() const { return m_frozen ? *m_frozen : m_buffer; }


    // The emulation-command table; the terminal view puts its own handlers in.
    std::array<CommandEntry, kCommandCount> &commandTable() { return m_commands; }

protected:
    // Puts back the colours of an attribute map taken earlier.
    void RestoreAttrMap(const std::array<uint8_t, 16> &map)
    {
        m_attrMap = map;
        SetAttr(m_attr);
    }

private:
    friend struct WSWndControls;

    void runControl(uint8_t c);
    // Opens this window's run of output, ending another window's first.
    void holdCaret()
    {
        if (m_shared.caretHeldBy != this) [[unlikely]]
            startHoldingCaret();
    }
    [[gnu::noinline]] void startHoldingCaret();
    [[gnu::noinline]] void startCommand(int command, EmuData &data);
    void runCommand(int command, EmuData &data);
    [[gnu::noinline]] void runLoudCommand(const CommandEntry &e, EmuData &data);
    // The caret's cell, shape or visibility changed: told now, or when the run of output ends.
    void caretChanged()
    {
        if (m_shared.caretHeldBy == this)
            m_caretChanged = true;
        else
            m_display->placeCaret();
    }
    // Inside this window's run of output: its selection is ended and its caret hidden.
    bool inOwnRun() const { return m_shared.caretHeldBy == this; }
    // The rare cases of a cursor advance and of a run for the batch, kept out of line so that the
    // common ones stay small and need no stack frame.
    [[gnu::noinline]] void advanceAcrossLines(unsigned count);
    [[gnu::noinline]] void putPastTheBatch(std::span<const uint8_t> run);
    void appendToBatch(std::span<const uint8_t> run);
    [[gnu::noinline]] void writeAcrossLines(std::span<const uint8_t> text, bool notify);
    bool drawsNow() const;
    void keepCursorVisible();
    // What the sizes and modes decide for every write and cursor move.
    void sizesChanged();
    // The shown part's origin follows the cursor, then the caret is told.
    [[gnu::noinline]] void scrollToCursor();
    uint16_t lineLength() const { return m_lineLength; }
    void repaint(CellRect cells);
    void colourSetUp(const EmuData &data);
    void cursorShape(uint8_t digit);
    void cursorBack();
    void cursorUp();
    void clearScreen();

    WSWndShared &m_shared;
    WSWndOwner m_owner;
    WSWndDisplay m_noDisplay;
    WSWndDisplay *m_display = &m_noDisplay;
    uint32_t m_number;
    CScreenBuf m_buffer;
    std::unique_ptr<CScreenBuf> m_frozen;
    std::array<CommandEntry, kCommandCount> m_commands;

    uint16_t m_cols, m_rows;             // copies of the live buffer's size
    uint16_t m_configCols, m_configRows; // the size asked for at construction
    uint16_t m_visibleCols, m_visibleRows;
    uint16_t m_col = 0, m_row = 0;
    bool m_pendingWrap = false;
    uint8_t m_attr = 0;
    std::array<uint8_t, 16> m_attrMap{};
    uint8_t m_fillChar = ' ';
    bool m_cursorOn = true;
    bool m_caretChanged = false; // while the caret is held
    int m_cellHeight = 16;
    int m_caretHeight = 16;
    bool m_bufferWidth = false;
    bool m_live = true;
    bool m_followH = false, m_followV = true;
    bool m_originFollows = false; // only a part of the screen is shown: its origin follows the cursor
    uint16_t m_lineLength = 0;    // where the cursor wraps: the buffer's or the visible width
    uint16_t m_rowWriteEnd = 0;   // the line's end within the buffer's row
    uint16_t m_originCol = 0, m_originRow = 0;
};

} // namespace terminal
