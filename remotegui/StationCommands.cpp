/*
 * Answers host commands that concern the workstation rather than one window: pointer, versions,
 * help pages, emulator functions and clipboard. Handlers read numbers from fixed packet offsets,
 * fetch strings with GetInStrings and act through the WorkStation of the executor's host. Results
 * go back as the return value, in packet fields overwritten in place, or as out data. Emulator
 * functions are started by filling an EmuData block, whose layout depends on the command.
 */
#include "remotegui/StationCommands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "platform/codepage.h"
#include "remotegui/CDwm.h"
#include "remotegui/CommandFields.h"
#include "terminal/EmuCommands.h"

namespace remotegui {

namespace {

// GetInStrings conversions: host bytes kept as they came, kept in OEM, or on to ANSI.
constexpr int kAsSent = 0, kKeepOem = 1, kToAnsi = 2;

WorkStation &Station(CDwm &dwm) { return dwm.host().Station(); }

void Trace(CDwm &dwm, const std::string &line)
{
    if (dwm.host().TraceOn())
        dwm.host().Trace(line);
}

// cwQwsMiscellaneous: each sub-command is one emulation command of the view with the first
// byte of its block; kFromValue takes the byte from the command's value, kValueIsZero is 1
// when the value is 0.
constexpr int kFromValue = -1, kValueIsZero = -2;
struct MiscRow {
    terminal::EmuCommand command;
    int firstByte;
};
constexpr std::array<MiscRow, 9> kMiscRows{{
    {terminal::GETFOCUS, 0},                // 1
    {terminal::QWS_FOCUSSED, kValueIsZero}, // 2
    {terminal::QWS_WINDOW, 0},              // 3 minimise
    {terminal::QWS_WINDOW, 1},              // 4 restore
    {terminal::QWS_WINDOW, 2},              // 5 maximise
    {terminal::QWS_WINDOW, 3},              // 6 full screen
    {terminal::DISCONNECT, 0},              // 7
    {terminal::QWS_DISCON, kValueIsZero},   // 8
    {terminal::QWS_TOP, kFromValue},        // 9
}};

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 0x7F would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The clipboard may hold a password the user copied elsewhere: the host reads it only while
// one of its forms has the focus, unless the user allowed more.
bool MayReadClipboard(CDwm &dwm)
{
    if (Station(dwm).MayReadClipboard())
        return true;
    Trace(dwm, "\nClipboard read refused: no host form has the focus");
    return false;
}

} // namespace

int32_t DoGetSession(CDwm &dwm, std::span<uint8_t>) { return int32_t(Station(dwm).InstanceHandle()); }

int32_t DoGetTerminal(CDwm &dwm, std::span<uint8_t>) { return int32_t(Station(dwm).OwnAddress()); }

int32_t DoDevice(CDwm &, std::span<uint8_t>) { return 37; }

int32_t DoMouseAT(CDwm &dwm, std::span<uint8_t> packet)
{
    const auto screen = Station(dwm).PointerCells();
    if (!screen || screen->columns <= 0 || screen->rows <= 0)
        return 0;
    // 1-based cells; the last column and row are as far as the pointer goes.
    auto cell = [](int32_t oneBased, int count) { return std::clamp(oneBased - 1, 0, count - 1); };
    // With 80 columns, 1 gives 0, 80 gives 79, and both 0 and 200 are held at the nearest edge, 0
    // and 79.
    const int x = cell(int32_t(Field32(packet, 16)), screen->columns);
    const int y = cell(int32_t(Field32(packet, 20)), screen->rows);
    Station(dwm).MovePointerToCell(x, y);
    return 0;
}

namespace {

bool Contains(const terminal::CellRect &r, int x, int y)
{
    // Right and bottom are inclusive: the last pixel still belongs to the rectangle.
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

bool BelongsTo(const WindowTable &table, const terminal::CWMObj &obj, int32_t form)
{
    // The father chain ends at a top-level window; a chain longer than the table is a loop.
    const terminal::CWMObj *at = &obj;
    for (int32_t steps = 0; at && steps <= table.highest(); ++steps) {
        if (at->windowNumber() == form)
            return true;
        // A father of 0 or below, or a window naming itself as father, ends the chain.
        const int32_t father = at->GetParentNumber();
        at = father > 0 && father != at->windowNumber() ? table.Find(father) : nullptr;
    }
    return false;
}

// The innermost object of the form whose window lies under the point, the form's own included.
const terminal::CWMObj *ObjectAtPoint(const WindowTable &table, const terminal::CWMObj &form, int x, int y,
                                      terminal::CellRect &rect)
{
    // Innermost means the smallest area: a button of 80 by 24 (1920) wins over its form of 800 by
    // 600 (480000). On equal areas the lower window number stays. rect is written only together
    // with a hit.
    const terminal::CWMObj *hit = nullptr;
    int64_t hitArea = 0;
    for (int32_t n = 1; n <= table.highest(); ++n) {
        const terminal::CWMObj *obj = table.Find(n);
        const terminal::ObjWindow *window = obj ? obj->GetWnd() : nullptr;
        const auto r = window ? window->screenRect() : std::nullopt;
        if (!r || !Contains(*r, x, y) || !BelongsTo(table, *obj, form.windowNumber()))
            continue;
        // Edges are inclusive, so left 10 and right 19 make a width of 10. The product is taken in
        // 64 bits so that large rectangles cannot overflow it.
        const int64_t area = int64_t(r->right - r->left + 1) * (r->bottom - r->top + 1);
        if (!hit || area < hitArea) {
            hit = obj;
            hitArea = area;
            rect = *r;
        }
    }
    return hit;
}

// cwMouse coordinate modes.
constexpr uint16_t kScreenTenths = 0xA0A0, kScreenPixels = 0xC0C0, kWindowPixels = 0xD0D0;

} // namespace

// Goes through the forms by window number and answers for the first one with an object under the
// pointer. If there is none, it returns -1 and leaves the packet untouched.
int32_t DoMouse(CDwm &dwm, std::span<uint8_t> packet)
{
    const PointerState pointer = Station(dwm).Pointer();
    const WindowTable &table = dwm.windows();
    for (int32_t n = 1; n <= table.highest(); ++n) {
        const terminal::CWMObj *form = table.Find(n);
        if (!form || form->typeCode() != terminal::wCLASS_FORM)
            continue;
        terminal::CellRect rect{};
        const terminal::CWMObj *obj = ObjectAtPoint(table, *form, pointer.x, pointer.y, rect);
        if (!obj)
            continue;
        const int dx = pointer.x - rect.left, dy = pointer.y - rect.top;
        // The default unit is a cell of 8 by 16 pixels inside the object found: an offset of 100,
        // 40 becomes 12, 2.
        int x = dx / 8, y = dy / 16;
        switch (Field16(packet, 16)) {
        case kScreenTenths: x = pointer.x * 10, y = pointer.y * 10; break;
        case kScreenPixels: x = pointer.x, y = pointer.y; break;
        case kWindowPixels: x = dx, y = dy; break;
        default: break;
        }
        SetField16(packet, 18, uint16_t(x));
        SetField16(packet, 20, uint16_t(y));
        // Both buttons down give 0x300.
        SetField16(packet, 22, uint16_t((pointer.left ? 0x100 : 0) | (pointer.right ? 0x200 : 0)));
        // Offset 16 carries the coordinate mode on the way in and the window number on the way
        // out, so it may be overwritten only after the switch has read it.
        SetField16(packet, 16, uint16_t(obj->windowNumber()));
        return 0;
    }
    return -1;
}

int32_t DoVersion(CDwm &dwm, std::span<uint8_t> packet)
{
    SetField16(packet, 16, Station(dwm).CompatVersion());
    return 0;
}

int32_t DoConsole(CDwm &dwm, std::span<uint8_t>)
{
    // The top option bit selects the base value; a Spanish keyboard then turns 0x1923 into 0x1B23,
    // or 0x3923 into 0x3B23.
    int32_t kind = (Station(dwm).RemoteGuiOptions2() & 0x80000000u) ? 0x3923 : 0x1923;
    if (Station(dwm).IsSpanishKeyboard())
        kind += 0x200;
    return kind;
}

int32_t DoHelp(CDwm &dwm, std::span<uint8_t>)
{
    const auto in = dwm.GetInStrings(1, kToAnsi);
    if (!in || in->texts.empty())
        return -1;
    return ShowHelp(dwm, in->texts[0], in->trailer);
}

int32_t ShowHelp(CDwm &dwm, const std::string &page, const std::array<uint8_t, 18> &record)
{
    if (page.empty())
        return -1;
    // Lower case serves only to recognise the scheme; the page itself is passed on as the host
    // wrote it, since paths can be case-sensitive.
    const std::string lower = Lower(page);
    WorkStation &station = Station(dwm);
    if (lower.find("://") == std::string::npos) {
        const auto local = station.CachedFile(page, record);
        if (!local) {
            station.ShowMissingHelpPage(page);
            return -1;
        }
        station.ShowHelpPage(*local, page);
        return 0;
    }
    if (lower.starts_with("http://") || lower.starts_with("https://"))
        return station.OpenWebAddress(page) ? 0 : -1;
    // A local page only from the cache: the host may not show the user's own files.
    constexpr std::string_view kFile = "file://";
    if (lower.starts_with(kFile) && station.IsInCache(page.substr(kFile.size()))) {
        station.ShowHelpPage(page.substr(kFile.size()), {});
        return 0;
    }
    Trace(dwm, "\ncwHelp: address refused: " + page);
    return -1;
}

int32_t DoQwsMiscellaneous(CDwm &dwm, std::span<uint8_t> packet)
{
    const uint32_t sub = Field32(packet, 16), value = Field32(packet, 20);
    // Sub-commands count from 1, so 0 must be turned away before the subtraction below would wrap
    // it.
    if (sub < 1 || sub > kMiscRows.size())
        return -1;
    const MiscRow &row = kMiscRows[sub - 1];
    terminal::EmuData block;
    // Sub-command 5 sends QWS_WINDOW with 2 whatever the value; 2 with value 0 sends QWS_FOCUSSED
    // with 1; 9 with value 0x105 sends QWS_TOP with 5, as only the low byte is kept.
    block[0] = row.firstByte == kFromValue     ? uint8_t(value)
               : row.firstByte == kValueIsZero ? uint8_t(value == 0)
                                               : uint8_t(row.firstByte);
    return Station(dwm).RunEmulationCommand(row.command, block) ? 0 : -1;
}

int32_t DoQwsVersion(CDwm &dwm, std::span<uint8_t> packet)
{
    SetField16(packet, 16, Station(dwm).StationVersion());
    return 0;
}

int32_t DoQwsAccount(CDwm &dwm, std::span<uint8_t> packet)
{
    const auto in = dwm.GetInStrings(2, kKeepOem);
    if (!in || in->texts.size() < 2)
        return -1;
    terminal::EmuData block;
    // The block holds what addText returns for each string at 0 and 4, followed by the packet's
    // byte at 8.
    block.setU32(0, block.addText(in->texts[0]));
    block.setU32(4, block.addText(in->texts[1]));
    block[8] = packet.size() > 16 ? packet[16] : 0;
    return Station(dwm).RunEmulationCommand(terminal::ACCANDPRG, block) ? 0 : -1;
}

int32_t DoQwsFtx(CDwm &dwm, std::span<uint8_t> packet)
{
    const auto in = dwm.GetInStrings(2, kKeepOem);
    if (!in)
        return -1;
    terminal::EmuData block;
    // An empty or absent string leaves its slot in the block as it was initialised. Strings are
    // fetched in OEM and converted here, one by one.
    for (size_t i = 0; i < in->texts.size() && i < 2; ++i)
        if (!in->texts[i].empty())
            block.setU32(4 * i, block.addText(platform::codepage::oemToAnsi(in->texts[i])));
    // The mode's low three bytes are the transfer's flag bytes; its high byte the direction.
    const uint32_t mode = Field32(packet, 28);
    // A mode of 0x01000203 gives flags 0x000203 and direction 1; of the high byte only the lowest
    // bit counts.
    block.setU32(8, mode & 0x00FFFFFFu);
    // Zero in the packet asks to wait, any other value not to.
    const bool wait = Field32(packet, 32) == 0;
    return Station(dwm).RunFtx(block, int(mode >> 24) & 1, wait);
}

int32_t DoQwsShell(CDwm &dwm, std::span<uint8_t> packet)
{
    const auto in = dwm.GetInStrings(4, kToAnsi);
    if (!in || in->texts.size() < 2)
        return -1;
    // Two strings are required; the third and fourth may be absent and then count as empty. The
    // second goes into the block, the others are passed beside it.
    auto text = [&](size_t i) { return i < in->texts.size() ? in->texts[i] : std::string(); };
    terminal::EmuData block;
    block.setU32(0, block.addText(text(1)));
    block.setU32(8, Field32(packet, 40));
    return Station(dwm).ExecuteWinApp(block, text(0), text(2), text(3));
}

int32_t DoQwsWrite(CDwm &dwm, std::span<uint8_t> packet)
{
    const auto second = dwm.GetSecondPacket();
    if (!second)
        return -1;
    // The host's count is taken only as far as its second packet reaches.
    const size_t count = std::min<size_t>(Field32(packet, 24), second->size());
    return Station(dwm).Emulate(second->first(count)) ? 0 : -1;
}

// Formats into a fixed buffer and feeds the result to the emulator as if it were terminal data.
// Returns false when formatting fails, otherwise what the emulator answers.
bool EmulatePrintf(CDwm &dwm, const char *format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        return false;
    // vsnprintf returns the length the whole text would need: for 600 characters only the 511 that
    // fit are sent, without the closing null.
    const size_t length = std::min(size_t(n), sizeof text - 1);
    return Station(dwm).Emulate(std::span(reinterpret_cast<const uint8_t *>(text), length));
}

// The X11 and Wayland clipboards have no lock a program holds: cwClipLock keeps the mark the
// host asked for, and the reads and writes go on regardless of it.
int32_t DoClipCopy(CDwm &dwm, std::span<uint8_t> packet)
{
    if (Field32(packet, 16) != kClipText)
        return -2;
    const auto in = dwm.GetInStrings(1, kAsSent);
    if (!in || in->texts.empty())
        return -1;
    std::string text = in->texts[0];
    // The host's count can shorten the text but never pad it: a count of 100 for 5 bytes leaves 5.
    text.resize(std::min<size_t>(text.size(), Field32(packet, 26)));
    // The count field is overwritten with what SetClipboardText returns, so the host reads the
    // outcome there and not in the return value.
    SetField32(packet, 26, uint32_t(Station(dwm).SetClipboardText(text, kClipOemText)));
    return 0;
}

int32_t DoClipPaste(CDwm &dwm, std::span<uint8_t>)
{
    if (!MayReadClipboard(dwm))
        return -1;
    const auto text = Station(dwm).ClipboardText(kClipOemText);
    // An empty clipboard is no error: the host gets 0 and no out data is set.
    if (text && !text->empty())
        dwm.SetOutData(std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(text->data()), text->size()));
    return 0;
}

int32_t DoClipTest(CDwm &dwm, std::span<uint8_t> packet)
{
    // Even the length of the text is told only under the condition that applies to pasting.
    if (!MayReadClipboard(dwm))
        return -1;
    const auto text = Station(dwm).ClipboardText(kClipText);
    SetField32(packet, 16, 1);
    SetField32(packet, 20, text ? uint32_t(text->size()) : 0);
    return 0;
}

int32_t DoClipLock(CDwm &dwm, std::span<uint8_t> packet)
{
    const bool hold = Field32(packet, 16) != 0;
    // Only a change is stored and traced; repeating the same request just answers 0.
    if (hold != dwm.clipboardHeld()) {
        dwm.clipboardHeld() = hold;
        Trace(dwm, hold ? "\nClipboard held for the host" : "\nClipboard released");
    }
    return 0;
}

} // namespace remotegui
