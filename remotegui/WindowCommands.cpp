/*
 * Carries out the host's commands on windows that already exist. A handler reads 16-bit fields
 * from the packet, finds the window by its number, usually at byte 16, and drives either the
 * terminal or the host window behind the object. Results go back as the return value, as words
 * stored in the same packet, or as a block given to SetOutData. Most handlers answer 0 when done
 * and -1 when refused, but a few return a value of their own, such as a window number. The packet
 * must reach past the last field its handler touches, which for DoCopy means 34 bytes.
 */
#include "remotegui/WindowCommands.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

#include "platform/bytes.h"
#include "platform/codepage.h"
#include "remotegui/CDwm.h"
#include "remotegui/CreateCommands.h"
#include "remotegui/DwmStrings.h"
#include "remotegui/FrameInsets.h"
#include "remotegui/HostText.h"
#include "terminal/CWSWnd.h"
#include "terminal/ObjTreeWalk.h"
#include "terminal/TerminalColors.h"

namespace remotegui {

using namespace terminal;
using platform::loadLe16;
using platform::loadLe32;
using platform::storeLe16;

namespace {
// Signed, so that a field of 0xFFFF reads as -1; DoTitle and DoGetSize give negative values a
// meaning of their own.
int16_t s16(std::span<const uint8_t> p, size_t at) { return int16_t(loadLe16(p.data() + at)); }

CWMObj *find(CDwm &dwm, std::span<const uint8_t> p, size_t at = 16)
{
    return dwm.LookupWindow(s16(p, at), LookupMode::Find);
}

CWSWnd *terminalOf(CDwm &dwm, std::span<const uint8_t> p, size_t at = 16)
{
    CWMObj *obj = find(dwm, p, at);
    return obj ? obj->GetWSWnd() : nullptr;
}

// Null for a null object as well as for a window of another kind, so it can be chained onto a
// lookup without a test between.
HostWindow *hostWindowOf(CWMObj *obj) { return obj ? dynamic_cast<HostWindow *>(obj->GetWnd()) : nullptr; }
} // namespace

// Converts once, then gives the text to the terminal if the object has one, else to its host
// window. An object with neither is left as it is, without an error to the caller.
void SetWindowTextFromOem(CWMObj &obj, const std::string &oem)
{
    const std::string ansi = platform::codepage::oemToAnsi(oem);
    if (CWSWnd *terminal = obj.GetWSWnd())
        terminal->SetTitle(ansi);
    else if (HostWindow *window = hostWindowOf(&obj))
        window->setText(ansi);
}

int32_t DoFinish(CDwm &dwm, std::span<uint8_t>) { return dwm.CloseAllWindows(false); }

// An object that has no window yet still answers 0 here, whereas DoErase answers -1 for it.
int32_t DoRefresh(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = find(dwm, p);
    if (!obj)
        return -1;
    if (obj->HasWnd())
        obj->GetWnd()->show(true);
    return 0;
}

int32_t DoErase(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = find(dwm, p);
    if (!obj || !obj->HasWnd())
        return -1;
    obj->GetWnd()->show(false);
    return 0;
}

int32_t DoSelect(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = dwm.LookupWindow(s16(p, 16), LookupMode::Activate);
    if (!obj)
        return -1;
    // Selecting the terminal view puts the text windows out of the way; selecting another window
    // leaves them.
    if (dwm.windows().IsView(obj))
        dwm.HideTextWindows();
    if (CWSWnd *terminal = obj->GetWSWnd()) {
        terminal->EnableUpdate(loadLe16(p.data() + 18) != 0);
        if (obj->HasWnd())
            obj->GetWnd()->show(true);
        return 0;
    }
    return -1;
}

// Copies a block of cells between two terminals, or moves it when the word at byte 32 is set. The
// source is named at byte 16 and the target at byte 26, and both may be the same window.
int32_t DoCopy(CDwm &dwm, std::span<uint8_t> p)
{
    const int col = s16(p, 18), row = s16(p, 20), width = s16(p, 22), height = s16(p, 24);
    const int toCol = s16(p, 28), toRow = s16(p, 30);
    CWSWnd *source = terminalOf(dwm, p, 16), *target = terminalOf(dwm, p, 26);
    // Negative fields would reach before the buffers' first cell.
    if (!source || !target || col < 0 || row < 0 || width <= 0 || height <= 0 || toCol < 0 || toRow < 0)
        return -1;
    const CWSWnd::Size s = source->GetScreenSize(), t = target->GetScreenSize();
    // The block must fit whole in both screens; nothing is clipped. The sums are ints made from
    // 16-bit fields, so they cannot overflow.
    if (toCol + width > t.cols || toRow + height > t.rows || col + width > s.cols || row + height > s.rows)
        return -1;
    // The rectangle includes its last column and row: column 2 with width 5 covers columns 2 to 6.
    const CellRect cells{col, row, col + width - 1, row + height - 1};
    target->CopyCellsFrom(*source, cells, uint16_t(toCol), uint16_t(toRow));
    // Clearing has to come after the copy, which still reads these cells.
    if (loadLe16(p.data() + 32))
        source->ClearRect(&cells);
    return 0;
}

int32_t DoLocate(CDwm &dwm, std::span<uint8_t> p)
{
    CWSWnd *terminal = terminalOf(dwm, p);
    if (!terminal)
        return -1;
    const CWSWnd::Pos pos = terminal->GetCursorPos();
    // The host counts from 1: a cursor at column 0, row 4 is answered as 1 and 5.
    storeLe16(p.data() + 18, uint16_t(pos.col + 1));
    storeLe16(p.data() + 20, uint16_t(pos.row + 1));
    return 0;
}

int32_t DoFrame(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = find(dwm, p);
    if (!obj)
        return -1;
    const int code = s16(p, 18);
    // The code is read by its decimal digits. 172 gives h 1, t 7 and u 2, so a terminal gets the
    // colours 7, 1, 7 and 6 and frame style 2. A units digit above 2 leaves the frame style alone;
    // for a host window it only decides between border and no border.
    const int h = code / 100, t = code % 100 / 10, u = code % 10;
    if (CWSWnd *terminal = obj->GetWSWnd()) {
        terminal->SetAttrColors(uint8_t(t), uint8_t(h), uint8_t(t), uint8_t(7 - h));
        if (u >= 0 && u <= 2 && obj->HasWnd())
            obj->GetWnd()->setFrameStyle(u);
    } else if (HostWindow *window = hostWindowOf(obj)) {
        window->setBorder(u != 0);
    }
    return 0;
}

// Answers 0 even when the window has no terminal, so the host cannot tell from the result whether
// the mode was set.
int32_t DoClip(CDwm &dwm, std::span<uint8_t> p)
{
    if (CWSWnd *terminal = terminalOf(dwm, p))
        terminal->SetBufferWidthMode(s16(p, 18) != 0);
    return 0;
}

// Only tests that the window is a text box with a live window; no text is read or sent here.
int32_t DoGetStr(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = find(dwm, p);
    return obj && obj->typeCode() == wCLASS_TEXT_BOX && obj->HasWnd() ? 0 : -1;
}

int32_t DoTitle(CDwm &dwm, std::span<uint8_t> p)
{
    const std::optional<InStrings> in = dwm.GetInStrings(1, 1);
    CWMObj *obj = find(dwm, p);
    if (!in || in->texts.empty() || !obj)
        return -1;
    // The title's alignment comes with it (0 left, 1 centre, 2 right); -1 keeps the one there.
    if (const int16_t alignment = s16(p, 26); alignment >= 0)
        if (HostWindow *window = hostWindowOf(obj))
            window->setAlignment(alignment);
    SetWindowTextFromOem(*obj, in->texts[0]);
    return 0;
}

int32_t DoError(CDwm &dwm, std::span<uint8_t> p) { return dwm.ReportHostError(s16(p, 16), 0, false) ? 0 : -1; }

// Answers 1 or 0 instead of 0 or -1, as a number without a window is an ordinary result here.
int32_t DoStatus(CDwm &dwm, std::span<uint8_t> p) { return dwm.LookupWindow(s16(p, 16), LookupMode::Quiet) ? 1 : 0; }

int32_t DoSpace(CDwm &dwm, std::span<uint8_t> p)
{
    CWSWnd *terminal = terminalOf(dwm, p);
    if (!terminal)
        return -1;
    terminal->SetFillChar(uint8_t(loadLe16(p.data() + 18)), true);
    return 0;
}

int32_t DoScroll(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = find(dwm, p);
    if (!obj || !obj->HasWnd())
        return -1;
    const uint16_t hPos = loadLe16(p.data() + 18), hTotal = loadLe16(p.data() + 22);
    const uint16_t vPos = loadLe16(p.data() + 24), vTotal = loadLe16(p.data() + 28);
    // The window's own scroll state is tried first, and the host window's bars are set only if
    // that is refused. The two calls order their arguments differently: both positions first, then
    // position and total in pairs.
    if (!obj->GetWnd()->setScrollState(hPos, vPos, hTotal, vTotal))
        if (HostWindow *window = hostWindowOf(obj))
            window->setScrollBars(hPos, hTotal, vPos, vTotal);
    return 0;
}

namespace {
// The work area in cells. The rectangle starts at 0,0, so its scaled right and bottom serve
// directly as width and height.
std::pair<int, int> screenUnits(CDwm &dwm)
{
    const auto [w, h] = dwm.widgets().WorkArea();
    const auto [cw, ch] = dwm.cellSize();
    const CellRect units = ScaleRectToUnits({0, 0, w, h}, cw, ch);
    return {units.right, units.bottom};
}
} // namespace

int32_t DoGetSize(CDwm &dwm, std::span<uint8_t> p)
{
    const int16_t number = s16(p, 16);
    // For -1 and -2 a missing object is no error, since the work area's size is answered instead;
    // the lookup is therefore quiet.
    CWMObj *obj = dwm.LookupWindow(number, (number == -1 || number == -2) ? LookupMode::Quiet : LookupMode::Find);
    int width = 0, height = 0;
    // The view is measured by the part of the terminal that is visible, other objects by their
    // placement in cells. An object that is found goes before the work area, even for -1 and -2.
    if (obj && dwm.windows().IsView(obj) && obj->GetWSWnd()) {
        const CWSWnd::Size s = obj->GetWSWnd()->GetVisibleSize();
        width = s.cols, height = s.rows;
    } else if (obj) {
        const CWMObj::CellPlacement c = obj->GetCellRect();
        width = c.width, height = c.height;
    } else if (number == -1 || number == -2) {
        std::tie(width, height) = screenUnits(dwm);
    } else {
        return -1;
    }
    storeLe16(p.data() + 18, uint16_t(width));
    storeLe16(p.data() + 20, uint16_t(height));
    return 0;
}

int32_t DoInvert(CDwm &dwm, std::span<uint8_t> p)
{
    CWSWnd *terminal = terminalOf(dwm, p);
    if (!terminal)
        return -1;
    const uint16_t flags = loadLe16(p.data() + 18);
    // Without this bit the command changes nothing and still answers 0.
    if (flags & 0x100)
        terminal->ApplyScreenAttr(flags);
    return 0;
}

int32_t DoEnable(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = find(dwm, p);
    return obj ? obj->SetStyleFlags(loadLe16(p.data() + 18)) : -1;
}

int32_t DoColor(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = find(dwm, p);
    HostWindow *window = hostWindowOf(obj);
    if (!window)
        return -1;
    const COLORREF text = IrgbToColor(loadLe16(p.data() + 18) & 0xF);
    switch (obj->typeCode()) {
    case wCLASS_CHECK: case wCLASS_OPTION: case wCLASS_FRAME: case wCLASS_LABEL: case wCLASS_TEXT_BOX:
        return window->setTextColor(text) ? 0 : -1;
    case wCLASS_DATE_TIME:
        // The background is tried only after the text colour was accepted, so -1 can also mean
        // that the text colour alone has changed.
        return window->setTextColor(text) && window->setBackColor(IrgbToColor(p[22] & 0xF)) ? 0 : -1;
    default:
        return -1;
    }
}

// Names no window, so the answer starts at byte 16, where other packets carry the window number.
int32_t DoScreen(CDwm &dwm, std::span<uint8_t> p)
{
    const auto [width, height] = screenUnits(dwm);
    storeLe16(p.data() + 16, uint16_t(width));
    storeLe16(p.data() + 18, uint16_t(height));
    return 0;
}

namespace {

// The caret in host units: a text box's column and line from its first character; a terminal
// window's cursor where it shows on the screen, in the executor's units.
std::pair<int, int> caretPosition(const CDwm &dwm, CWMObj &obj)
{
    // A host window that reports a caret answers at once; otherwise the terminal's cursor is used,
    // and 0,0 when there is no terminal, no screen rectangle or no size to divide by.
    if (HostWindow *window = hostWindowOf(&obj))
        if (const auto at = window->caret())
            return *at;
    CWSWnd *terminal = obj.GetWSWnd();
    const auto rect = obj.HasWnd() ? obj.GetWnd()->screenRect() : std::nullopt;
    const auto [unitWidth, unitHeight] = dwm.cellSize();
    if (!terminal || !rect || unitWidth <= 0 || unitHeight <= 0)
        return {0, 0};
    const CWSWnd::Size shown = terminal->GetVisibleSize();
    const CWSWnd::Pos at = terminal->GetCursorPos(), origin = terminal->scrollOrigin();
    if (shown.cols == 0 || shown.rows == 0)
        return {0, 0};
    // The edges are inclusive, hence the added one. With a rectangle from 0 to 799, 80 columns
    // shown, the cursor at 10 and the origin at 2, x is 8 * 800 / 80 = 80 pixels, which is 10
    // units of 8 pixels. Multiplying first keeps the remainder that dividing the width by the
    // columns would drop.
    const int x = (int(at.col) - origin.col) * (rect->right - rect->left + 1) / shown.cols;
    const int y = (int(at.row) - origin.row) * (rect->bottom - rect->top + 1) / shown.rows;
    return {x / unitWidth, y / unitHeight};
}

} // namespace

// The answer lies in the data block, not in the return value, which is -1 in every case. The first
// word is 0 for an unknown window, 1 for an existing one and 2 for the active one.
int32_t DoWinStat(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = dwm.LookupWindow(s16(p, 16), LookupMode::Quiet);
    std::array<uint16_t, 27> words{};
    if (obj) {
        const bool active = obj == dwm.activeObject();
        const CWMObj::CellPlacement c = obj->GetCellRect();
        const auto [caretX, caretY] = caretPosition(dwm, *obj);
        words = {uint16_t(active ? 2 : 1), uint16_t(c.col), uint16_t(c.row), uint16_t(c.width), uint16_t(c.height),
                 uint16_t(caretX), uint16_t(caretY), uint16_t(active ? 2 : 0), 0, 0, 1, 1, 0, 0, 1, 1, 0, 0xFFFF,
                 0, 7, 7, 0, 0, 0x20, 0, 0, 1};
    }
    const size_t wanted = loadLe16(p.data() + 24);
    if (wanted) {
        // The host sets the length in words: 5 sends 10 bytes, 40 sends 80 bytes with zeros after
        // the 27 known words, and 0 sends no block.
        std::vector<uint8_t> data(wanted * 2, 0);
        for (size_t i = 0; i < std::min(wanted, words.size()); ++i)
            storeLe16(data.data() + 2 * i, words[i]);
        dwm.SetOutData(data);
    }
    return -1;
}

int32_t DoProcedure(CDwm &dwm, std::span<uint8_t> p)
{
    // The window number is at byte 18 here, not 16, and SetCallBack gets the whole packet. Only
    // its result 1 counts as success.
    CWMObj *obj = find(dwm, p, 18);
    return obj && obj->SetCallBack(p) == 1 ? 0 : -1;
}

namespace {
// How many levels of descendants obj has.
size_t SubtreeHeight(const CWMObj &obj)
{
    // Depths are kept by window number, so a father must be visited before its children. For
    // window 5 holding 6, which holds 7, the depths are 0, 1 and 2 and the height is 2.
    std::unordered_map<int32_t, size_t> depth{{obj.windowNumber(), 0}};
    size_t height = 0;
    WalkDescendants(obj, [&](CWMObj &child) {
        const auto father = depth.find(child.GetParentNumber());
        const size_t d = (father != depth.end() ? father->second : 0) + 1;
        depth[child.windowNumber()] = d;
        height = std::max(height, d);
        return Walk::Descend;
    });
    return height;
}
} // namespace

int32_t DoChild(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *child = find(dwm, p, 16), *parent = find(dwm, p, 18);
    if (!child || !parent)
        return -1;
    // A window goes under none of its own descendants, nor deeper than windows nest.
    const WindowTable &table = dwm.windows();
    // The father chain starts with the parent itself, so a window is also refused as its own
    // parent. The depth test counts the whole moved subtree: a parent at depth 3 and a child of
    // height 2 reach 3 + 1 + 2 = 6.
    if (table.IsView(child) || table.IsInFatherChain(child->windowNumber(), parent) ||
        table.Depth(parent) + 1 + SubtreeHeight(*child) > WindowTable::kMaxDepth) {
        dwm.SetErrorText(ChildRefusedText(child->windowNumber(), parent->windowNumber()));
        return -1;
    }
    // All refusals lie above, so a refused command leaves the tree as it was. The child leaves its
    // old father before it joins the new one and is never listed under both.
    if (CWMObj *old = dwm.LookupWindow(child->GetParentNumber(), LookupMode::Quiet))
        old->RemoveChild(child);
    // Moved under window 0, the child is only taken from its old father; the view gets no entry
    // for it.
    if (parent->windowNumber() != 0)
        parent->AddChild(child);
    HostWindow *childWindow = hostWindowOf(child), *parentWindow = hostWindowOf(parent);
    if (childWindow && parentWindow && !dwm.windows().IsView(parent))
        childWindow->setParentWindow(parentWindow);
    return 0;
}

int32_t ReadWindowText(CDwm &dwm, CWMObj &obj, uint32_t maximum)
{
    if (!obj.HasWnd())
        return -1;
    std::string text = obj.GetWnd()->text();
    if (text.empty())
        return 0;
    // Converted before measuring, because the limit applies to the text in the form the host
    // receives.
    TextToHost(text, true);
    text.push_back('\0');
    // The maximum includes the closing zero, and 0 means no limit. With a maximum of 5, the six
    // letters of "Hello!" go out as "Hell" and a zero.
    if (maximum && text.size() > maximum) {
        text.resize(maximum);
        text.back() = '\0';
    }
    dwm.SetOutData(std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
    return 0;
}

int32_t DoReadText(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = find(dwm, p);
    return obj ? ReadWindowText(dwm, *obj, loadLe32(p.data() + 24)) : -1;
}

int32_t DoWriteText(CDwm &dwm, std::span<uint8_t> p)
{
    const std::optional<InStrings> in = dwm.GetInStrings(1, 1);
    CWMObj *obj = find(dwm, p);
    if (!in || in->texts.empty() || !obj)
        return -1;
    SetWindowTextFromOem(*obj, in->texts[0]);
    return 0;
}

int32_t DoGetWindow(CDwm &dwm, std::span<uint8_t>)
{
    // Asking has a side effect: with no active window the view is made active. The answer 0 is the
    // view's number and also stands for no window at all.
    if (!dwm.activeObject())
        dwm.MakeActive(dwm.windows().view());
    const CWMObj *active = dwm.activeObject();
    return active ? active->windowNumber() : 0;
}

int32_t DoFocus(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = find(dwm, p);
    if (!obj || !obj->HasWnd())
        return -1;
    // The form is shown first, so that the focus does not go to a window inside a hidden form.
    if (CWMObj *form = obj->GetFormObj(true); form && form->HasWnd())
        form->GetWnd()->show(true);
    obj->GetWnd()->setFocus();
    return 0;
}

} // namespace remotegui
