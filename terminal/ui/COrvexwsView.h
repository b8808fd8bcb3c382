// The application's terminal view: the terminal window that shows the host session. It
// receives the engine's output (directly or as the asynchronous messages), keeps the status
// line, the hold queue and muting, paints changed cells through its text renderer, owns the
// selection and copy, and sends the keyboard to the host as scan codes.
#pragma once

#include <QClipboard>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <bitset>
#include <deque>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <vector>

class CMsgDlg;

#include "terminal/CWMObj.h"
#include "terminal/CWSWnd.h"
#include "terminal/EmuView.h"
#include "terminal/ExtFunctionTable.h"
#include "terminal/MouseReport.h"
#include "terminal/ScanCodeKeyboard.h"
#include "terminal/ScreenSelection.h"
#include "terminal/ScrollbackHistory.h"
#include "terminal/TerminalColors.h"
#include "terminal/ui/CFontMapper.h"
#include "terminal/ui/HostPeripherals.h"
#include "terminal/ui/QtKeys.h"
#include "terminal/ui/ViewFrame.h"
#include "terminal/ui/ViewHost.h"
#include "terminal/ui/ViewRwm.h"
#include "terminal/ui/ViewWindows.h"

class QPainter;
class QScrollBar;

namespace terminal {
class EmuClass;
}

namespace terminal::ui {

struct HostFilePair;

// The text the main frame shows when a session ended.
inline constexpr unsigned kSessionEndedText = 59394;

class COrvexwsView : public QWidget, public CWSWnd, public CWMObj, public EmuView, private WSWndDisplay {
public:
    explicit COrvexwsView(ViewHost &host, QWidget *parent = nullptr);
    // The work station's own IPv4 address as the session keeps it (network order).
    uint32_t ownAddress() const { return m_host.ownAddress(); }
    ~COrvexwsView() override;

    void SetEmulator(EmuClass *engine);
    ScanCodeKeyboard &keyboard() { return m_keys; }
    // The view's flags and engine, for its windows.
    WSWndOwner owner();
    CFontMapper &renderer() { return m_mapper; }

    // The engine's output.
    void PutChar(uint8_t c) override;
    void PutText(std::span<const uint8_t> run) override;
    void ExecCommand(int command, EmuData &data) override;
    void FlushOutput(bool paintNow) override;
    bool PostMessage(EmuMessage &message) override;
    void QueueHeldMessage(uint32_t message, int command, const EmuData &data) override;
    // The handler of WM_CAR_EMULATE, WM_BUF_EMULATE and WM_FLUSHWIN.
    void OnEmulationMessage(EmuMessage &message);

    void HoldEmulation(int delta);
    void MuteTerminal(bool mute, bool reset);
    // Types a text to the host as the keyboard would (answers, host command lines).
    void typeAnswer(std::string_view text);
    void ResetScreen(unsigned message);
    // A session's end: the engine leaves its modes, mouse reports and topmost end.
    void ResetEmulation();
    // The host session is given up: print capture ended, the session's picture and video
    // windows closed, the emulation reset and the screen cleared.
    void EndHostSession();

    // Status line.
    void StatusLineOn();
    void StatusLineOff();

    // Sizes and fonts.
    bool ResizeScreen(uint16_t cols, uint16_t rows, bool addStatusRow);
    // With auto-fit the font follows the window: every size change fits it to the new cells.
    void ApplyFont(const LogFont &lf, bool autoFit);
    // The font follows the window now (auto-fit on a view with a size).
    bool fitsToWindow() const;
    // The cell the font gives: its own measure, or the window's share when it is fitted.
    QSize cellForFont(const LogFont &font, bool fitToWindow) const;
    bool IsAutoFit() const { return m_bFontAdjust; }
    // The cell of the font installed; until the first font is (when the view is first shown,
    // or its picture composed) the mapper's own.
    QSize cellSize() const { return {m_mapper.cellWidth(), m_mapper.cellHeight()}; }
    // The font as last applied, and whether it follows the window.
    const LogFont &profileFont() const { return m_profileFont; }
    bool fontFollowsWindow() const { return m_bFontAdjust; }
    // The font the window shows: the fitted one while the font follows the window.
    const LogFont &shownFont() const { return m_shownFont; }

    // Selection and clipboard.
    void StartSelection();
    void SelectAll();
    void CopySelection();
    void CancelSelection(bool leaveMode);
    void EditPaste(unsigned index);
    // The X selection (PRIMARY) typed to the host, as a middle click does.
    void PastePrimary();

    // The history of rows the screen lost at its top (ViewHistory.cpp): looked at with Shift+
    // Page Up/Down, the wheel and the scroll bar, searched with Ctrl+Shift+F; any key typed
    // goes back to the live screen.
    void SetHistoryLines(size_t lines) { m_history.setCapacity(lines); }
    const ScrollbackHistory &history() const { return m_history; }
    // Positive: further back; clamped to the history.
    void ScrollBack(ptrdiff_t rows);
    void ReturnToLive() { ScrollBack(-ptrdiff_t(m_backRows)); }
    // Shows and marks the nearest earlier (up) or later line that holds the text, from the line
    // found last while it is marked; false when none does.
    bool FindInHistory(std::string_view text, bool up = true);
    // Edit > Find (Ctrl+Shift+F): the text, then either way; a miss is said in the status bar.
    void AskFind();
    // What the window shows: the live screen, or the history scrolled back into.
    const CScreenBuf &displayed() const { return m_backRows ? m_backView : shownBuffer(); }

    // WM_PROFILECHANGE: the codes the main frame forwards (1, 6, 7, 8, 9, 10, 13, 14, 16).
    void OnProfileChange(int code);
    static bool blockMode();

    // Activation reports to the host: the lights and Break+F<host level> once per activation,
    // Break+F9 when the host should report, at most every 3 s and never while a key is held
    // down (the host would read the report between that key's make and its break).
    void ReportActiveSession();
    void RequestHostReport();
    void SendBreakFKey(int n);

    // Blinking (the view's timer flips the phase at most every 500 ms).
    void ToggleBlink();
    // Blinking text blinks while on (a connected session) with "Enable Blink ON" and the host's
    // BLINKON in force; off, it stays shown.
    void EnableBlinkTimer(bool on);

    // The main frame's services (none: the commands that need a frame do nothing) and the
    // subsystems behind the host commands (none: their stand-ins).
    void SetFrame(ViewFrame *frame) { m_frame = frame; }
    ViewFrame *frame() const { return m_frame; }
    void SetPeripherals(HostPeripherals *peripherals);

    // Answers to the host.
    void SendResultCode(uint16_t value, bool asText);
    bool BuildPrtNameAnswer(std::string *out) const;
    void BringToFront(bool restore);

    // Work the host starts on the PC. Results as the host is answered.
    uint16_t ExecuteWinApp(const EmuData &request, uint16_t *resultOut, const char *verb, const char *parameters,
                           const char *folder);
    bool RunFtx(const EmuData &block, int direction, bool callerFlag, uint16_t *resultOut, bool convertNames);
    bool DoFtx(const EmuData &block, int direction, bool callerFlag, uint16_t *resultOut, bool convertNames);
    void EndPrintCapture();
    void PrintChars(std::span<const uint8_t> bytes);

    // Mouse reporting.
    void SetMouseEvents(const EmuData *block);
    void MouseOn();
    void MouseOff();
    // The "Mouse" setting as the host reads it now (code 14 of a profile change).
    void ApplyMouseSetting();
    void SetMouseCursorCmd(const EmuData *block);
    void RequestMouseReport();
    void MouseEvent(uint32_t mkFlags, int x, int y, int button, int event);
    void ReportMouseEvent(uint32_t mkFlags, int x, int y, int button, int event) { MouseEvent(mkFlags, x, y, button, event); }
    void ReportMousePos();
    const MouseReporter &mouse() const { return m_mouse; }

    // Extended functions (command 39).
    void ExtFunctions(EmuData &block);
    // One extended function called directly (the remote GUI's capture and printer commands):
    // whether it succeeded, with its answer text.
    bool CallExtFunction(int function, std::vector<uint8_t> payload, std::string &reply);
    const std::string &reply() const { return m_strReply; }

    // Screen copies: a picture into a painter or out (print or the screen file), and the text.
    int PrintScreen(bool print, QPainter *dc, const QRect *source, const QRect *destination);
    void DumpScreen(std::ostream &out) const;
    print::CDib CaptureWindowDib(const QRect &rect, bool keepColours);

    // Swatches of the colour dialog dropped on the view (colour, screen point, background).
    struct ColorDrop {
        COLORREF colour;
        QPoint screen;
        bool background;
    };
    int OnQueryColorDrop(const ColorDrop &drop) const;
    // The view's colour tables replaced, and the screen painted with them.
    void SetColorTables(const TerminalColorTables &tables);
    int OnColorDrop(const ColorDrop &drop);

    // The windows the host opens on the view by number, and the window commands they run.
    WindowRegistry &windows() { return m_windows->registry(); }
    // How the frames of the host's terminal windows are made (the remote GUI's form frame).
    void SetFrameMaker(ViewWindows::FrameMaker maker) { m_windows->SetFrameMaker(std::move(maker)); }
    // Moves the mouse pointer onto a cell of the view.
    void SetMousePos(int col, int row) { m_windows->SetMousePos(col, row); }
    // The window the host's output goes to: the view, or the child the host selected.
    CWSWnd &outputWindow();
    int32_t RunWindowCommand(uint16_t command, std::span<uint8_t> packet)
    {
        return windows().RunWindowCommand(command, packet);
    }
    // Ctrl+letter to the host as raw scan codes (a child terminal's scroll bars).
    void SendCtrlKey(uint8_t letterMakeCode);
    // The RWM link that runs the host's WM_CMD frames (and carries packets on serial lines).
    CRwmp &rwmp() { return m_rwm->rwmp(); }
    // The host's current account and program, as its last report gave them.
    uint16_t hostAccountNumber() const { return m_hostAccountNumber; }
    const std::string &hostAccount() const { return m_strHostAccount; }
    const std::string &hostProgram() const { return m_strHostProgram; }
    // Traces of the window commands (option 128).
    void traceWindows(std::string_view text);

    // The screen's cells drawn into a picture of their own, as the window shows them without
    // its caret and margins (the screen copies; a hidden view fits a pending font first).
    QImage screenPicture(const QRect &area);
    QImage screenPicture() { return screenPicture(cellsRect()); }

    // CWSWnd overrides for the status line.
    Size GetScreenSize() const override;
    Size GetVisibleSize() const override;
    Size GetViewSize() const override;
    Pos GetCursorPos() const override;
    void SetCursorPos(uint16_t col, uint16_t row) override;
    void LineFeed() override;
    void CarriageReturn() override;
    void EraseToEndOfScreen() override;
    void EraseUnprotected() override;
    void ScrollLinesAt(Cell cell, bool deleteLine, uint16_t row) override;
    void ApplyScreenAttr(unsigned flags) override;
    void AdvanceCursor(unsigned count) override;

protected:
    CWSWnd *ownTerminal() override { return this; }
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    // WSWndDisplay: what the headless window reports.
    void drawCells(uint16_t col, uint16_t row, uint16_t count) override;
    void invalidate(CellRect cells) override;
    void scrollRows(bool deleteLine, uint16_t row) override;
    void beep() override;
    void showCaret(bool shown) override;
    void placeCaret() override;
    void setTitle(std::string_view title) override;
    void endSelection() override;

    void markDirty(int row, int firstCol, int lastCol);
    void markAllDirty();
    // The cells' area at the current cell size, from the view's top left corner.
    QRect cellsRect() const;
    // Before the cells are drawn: a font fit that waits for the window, and the history's rows
    // composed again once the live rows below them changed.
    void settleCells();
    // Draws every cell that meets the area (the one drawing of the cells: the window's and the
    // copies').
    void paintCells(QPainter &painter, const QRegion &area);
    void paintRow(int row, int firstCol, int lastCol);
    // Where the caret is drawn now; empty while it is not shown.
    QRect caretRect() const;
    // Asks for the caret's old and new place to be painted when it moved or changed.
    void followCaret();
    void applyCellColors(uint8_t attr);
    bool selectionKey(QKeyEvent *event);
    void moveSelectionCursor(int dCol, int dRow, bool extend);
    QPoint cellAt(QPoint pixel) const;
    void installCommandHandlers();
    template <void (COrvexwsView::*Handler)(EmuData &)>
    static void runHandler(CWSWnd &window, EmuData &data)
    {
        (static_cast<COrvexwsView &>(window).*Handler)(data);
    }
    // Host command handlers of the table.
    void onPrtOn(EmuData &);
    void onPrtOff(EmuData &);
    void onSendId(EmuData &);
    void onFtxSend(EmuData &);
    void onFtxRec(EmuData &);
    void onQwsDiscon(EmuData &);
    void onQwsTop(EmuData &);
    void onQwsFocussed(EmuData &);
    void onQwsWindow(EmuData &);
    void onExeApp(EmuData &);
    void onGetFocus(EmuData &);
    void onAccAndPrg(EmuData &);
    void onDisconnect(EmuData &);
    void onSetTitle(EmuData &);
    void onMouseOn(EmuData &) { MouseOn(); }
    void onMouseOff(EmuData &) { MouseOff(); }
    void onSendName(EmuData &);
    void onBckHigh(EmuData &);
    void onBlinkOn(EmuData &);
    void onMouseCursor(EmuData &emu) { SetMouseCursorCmd(&emu); }
    void onMouseEvents(EmuData &emu) { SetMouseEvents(&emu); }
    void onReqMReport(EmuData &) { RequestMouseReport(); }
    void onZmodemBatch(EmuData &);
    void onYmodemBatch(EmuData &);
    void onPrtJobEnd(EmuData &);
    void onExtFunctions(EmuData &emu) { ExtFunctions(emu); }
    void onQcomExit(EmuData &);
    void onPrtName(EmuData &);
    void onWmCmd(EmuData &);
    void disconnect(bool serialOnly);
    void startPrintCapture(const EmuData *block);
    void endPrintCapture(const EmuData *block);
    void onPrintOffDelay();
    // A program's copies of host files, sent back over them.
    void SendFilesBack(const std::vector<HostFilePair> &files, uint8_t conversion);
    void receiveBatch(int protocol);
    void applyPointerShape();
    // Where the pointer is, as a move: nothing when the host takes no moves or heard it there.
    void reportPointer();
    MouseReporter::Context mouseContext() const;
    void runMouseOutcome(const MouseReporter::Outcome &outcome, QPoint at);
    int mouseButton(Qt::MouseButton button) const;
    uint32_t mkFlags(Qt::MouseButtons buttons) const;
    // Marking text with the mouse while the host has not taken it (ViewMouse.cpp).
    bool hostTakesMouse() const { return m_bMouseSupport && m_mouse.on(); }
    std::pair<ScreenSelection::Point, ScreenSelection::Point> markUnit(QPoint cell, int clicks) const;
    void markPress(QMouseEvent *event);
    // Selection mode's menu at a screen point: copy, select all, mark text, clear.
    void selectionMenu(QPoint global);
    void markDrag(QPoint pixel);
    void markRelease();
    // The text of the mouse's mark as the X selection carries it.
    QString markedText() const;
    void markCells(ScreenSelection::Point from, ScreenSelection::Point to, bool rectangle);
    void unmark();
    bool runExtFunction(int function, std::vector<uint8_t> &payload);
    bool xportReg(std::vector<uint8_t> &payload);
    bool newPicture(std::vector<uint8_t> &payload);
    bool videoFunction(int function, std::vector<uint8_t> &payload);
    bool buildPrinterList(std::string &out);
    // The notice shown while an extended function looks something up: the title and the text
    // (the title again when 0) from the program's texts.
    std::unique_ptr<CMsgDlg> ShowProgressBox(unsigned titleId, unsigned textId);
    // The argument vector to start: as a rule resolves it, or as asked when the user agrees.
    std::optional<std::vector<std::string>> hostMayRun(const ExecRequest &request);
    // Fetches the host files a run was allowed on into the copies named for the question; false
    // at the first that cannot be had there.
    bool fetchHostFiles(const std::vector<HostFilePair> &files, uint8_t conversion);
    uint16_t usableRows() const;
    void writeStatusChars(std::span<const uint8_t> text);
    bool translateKey(QKeyEvent *event, bool down);
    // The profile's special keys and accelerator: true when the key was theirs.
    bool specialKey(QKeyEvent *event, bool down);
    // Keys the host takes before the menus' and the frame's shortcuts see them.
    bool hostTakesShortcut(const QKeyEvent &event) const;
    bool historyKey(QKeyEvent *event);
    void keepRows(size_t added);
    void composeBack();
    void placeScrollBar();

    void installFont(bool fitToWindow);
    void installFontNow(bool fitToWindow);
    void installPendingFont();
    // The configured screen in cells of the font installed.
    QSize screenPixels() const;

    ViewHost &m_host;
    ScanCodeKeyboard m_keys;
    HeldModifiers m_heldModifiers;
    // The keys pressed in the view whose release has not come yet.
    std::vector<int> m_keysDown;
    std::string m_pasteText; // the OEM text of the paste that runs
    CFontMapper m_mapper;
    EmuClass *m_pEmu = nullptr;
    LogFont m_profileFont; // as the profile gives it
    LogFont m_shownFont;
    bool m_bFontAdjust = false;
    bool m_fontPending = false; // the font, or its fit to the window, waits for the view to be shown

    // Status line.
    bool m_bStatusReserved = true;
    bool m_bStatusMode = false;
    uint16_t m_wStatusCol = 0;
    uint8_t m_bySavedAttr = 0;
    std::array<uint8_t, 16> m_savedAttrMap{};

    // Hold queue and muting.
    int16_t m_nHold = 0;
    struct HeldMessage {
        uint32_t message;
        int command;
        std::unique_ptr<EmuData> data;
    };
    std::deque<HeldMessage> m_held;
    uint16_t m_wMute = 0;

    uint16_t m_configCols, m_configRows;

    // Painting: the cells asked to be painted since the last paint (the window's backing store
    // keeps what was drawn before), and the caret's place as last asked for.
    std::vector<std::pair<int, int>> m_dirty; // per row: first and last column asked for, or -1
    bool m_anyDirty = false;
    bool m_caretShown = true;
    QRect m_caretAt;
    BlinkState m_blink;
    uint64_t m_lastBlinkMs = 0;
    QTimer m_blinkTimer;

    bool m_bSkipGetFocus = false;
    uint64_t m_dwActivateTick = 0;

    // Host commands.
    ViewFrame *m_frame = nullptr;
    ChainEnd m_noPeripherals;
    HostPeripherals *m_peripherals = &m_noPeripherals;
    bool m_bPrintCapture = false;
    // A job left open at print-off ends when this runs out without a print-on (timer 3).
    std::unique_ptr<ViewTimer> m_printOffTimer;
    bool m_bInTransfer = false;
    uint16_t m_hostAccountNumber = 0;
    std::string m_strHostAccount, m_strHostProgram;

    // Mouse reporting.
    MouseReporter m_mouse;
    uint8_t m_byCursor = 0;
    bool m_bMouseSupport = true; // the "Mouse" setting, taken at set-up and on code 14

    // Extended functions: the answer text and the one-shot reply marks of the slots.
    std::string m_strReply;
    std::bitset<kExtFunctionSlots> m_replyOnce;

    // Selection mode: the cursor moved by the selection keys and mouse.
    Pos m_selCursor{0, 0};
    bool m_dragArmed = true;
    // The mouse's marking: what the press took (a cell, word or row), how many clicks in a row.
    struct Marking {
        std::pair<ScreenSelection::Point, ScreenSelection::Point> anchor{};
        int clicks = 0;
        bool rectangle = false, dragging = false, moved = false;
        uint64_t lastPressMs = 0;
        QPoint lastCell{-1, -1};
    } m_marking;
    QClipboard::Mode m_pasteMode = QClipboard::Clipboard; // where the next paste reads

    // The history and how far back the window looks into it.
    ScrollbackHistory m_history;
    size_t m_backRows = 0;
    CScreenBuf m_backView;
    QScrollBar *m_scrollBar = nullptr;
    std::string m_lastFind;

    // The host's windows on the view; they go before the view's own widgets.
    QtObjDesktop m_desktop;
    std::unique_ptr<ViewWindows> m_windows;
    std::unique_ptr<ViewRwm> m_rwm;
};

} // namespace terminal::ui
