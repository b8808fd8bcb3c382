/*
 * Turns the designer's create and change calls into commands on one executor, and hands back the
 * window number the executor gave. Controls go through CreateIn, which shifts form-relative
 * positions by the form's own place, while LocalCreateForm works out its place itself. A creation
 * result of zero or less goes straight back to the caller and the follow-up settings are skipped.
 * Once a window exists, the results of its follow-up commands are dropped, so a positive return
 * says that the window was made, not that its caption, status or picture took effect. Menu entries
 * and fonts bypass m_local and use the executor directly.
 */
#include "remotegui/DwmLocalCreators.h"

#include "remotegui/CDwm.h"
#include "remotegui/DwmPacket.h"
#include "terminal/CWMObj.h"
#include "platform/bytes.h"

namespace remotegui {

using namespace terminal;

namespace {

enum : int32_t {
    HP_TOP = 1, HP_LEFT = 2, HP_WIDTH = 3, HP_HEIGHT = 4, HP_SET_CHECK = 6, HP_CAPTION = 11, HP_STATUS_LINE = 21,
    HP_PROGRESS_MIN = 94, HP_PROGRESS_MAX = 95, HP_DATE_FORMAT = 100, HP_DATE_EXTRA = 102,
};

// Every state bit on: sizing frame, system menu, minimise and maximise boxes, enabled.
constexpr uint16_t kAllStates = 0x0707;
// Command codes for SetMenuItem; both commands take the same packet layout.
constexpr uint16_t kCwSetContext = 169, kCwSetMenu = 171;

// Counts bytes and takes each as one cell, so a multi-byte character widens the result by more
// than one.
int textWidth(const std::string &text) { return int(text.size()); }

} // namespace

// Works on the pairs 0x01/0x0100 up to 0x80/0x8000. A pair with either or both bits set stays as
// it is, and bits from 16 up pass through. For example 0x0201 becomes 0x02FD: bit 0x02 stays clear
// because 0x0200 is set, and 0x04 to 0x80 are filled in; 0 becomes 0xFF.
uint32_t CompleteDateTimeFlags(uint32_t flags)
{
    for (uint32_t bit = 1; bit <= 0x80; bit <<= 1)
        if (!(flags & bit) && !(flags & (bit << 8)))
            flags |= bit;
    return flags;
}

// Keeps a reference to the executor, which must outlive this object; m_local sends its commands to
// the same one.
DwmLocalCreators::DwmLocalCreators(CDwm &dwm) : m_dwm(dwm), m_local(dwm) {}

designer::CoordinateMode DwmLocalCreators::GetCoordinateMode() const
{
    const auto [w, h] = m_dwm.cellSize();
    return {w, h};
}

// Changes the executor's own cell size, not a copy held here, so a caller that wants the former
// mode back must read it with GetCoordinateMode first.
void DwmLocalCreators::SetCoordinateMode(designer::CoordinateMode mode) { m_dwm.SetCellSize(mode.x, mode.y); }

int DwmLocalCreators::LocalCreateForm(int form, int x, int y, int w, int h, const std::string &caption)
{
    // The sign test and the complement below work on the 16-bit value. -6 stands for window 5
    // without fathering; ~0 equals -1, so window 0 can be the reference only as plain 0.
    const int16_t f = int16_t(form);
    int16_t father = -1;
    if (f != -1) {
        const int32_t relative = f < 0 ? int32_t(~f) : f;
        const int32_t left = m_local.LocalGetProperty(relative, HP_LEFT), top = m_local.LocalGetProperty(relative, HP_TOP);
        // An x or y of -1 means centre, each axis on its own, so an offset of -1 can't be asked
        // for. With left 10, width 80 and w 40 the form lands at 30; with top 5, height 20 and h
        // 10 it lands at 11, as the vertical case adds one row.
        const int nx = x == -1 ? left + (m_local.LocalGetProperty(relative, HP_WIDTH) - w) / 2 : left + x;
        const int ny = y == -1 ? top + (m_local.LocalGetProperty(relative, HP_HEIGHT) - h) / 2 + 1 : top + y;
        x = nx, y = ny;
        if (f < 0) {
            // Only the unfathered placement is pulled back, to 1 when negative; a result of 0
            // stays, and a fathered form may keep negative coordinates.
            x = x < 0 ? 1 : x;
            y = y < 0 ? 1 : y;
        } else if (f > 0) {
            father = f;
        }
    }
    const int32_t window = m_local.LocalCreate(int16_t(x), int16_t(y), int16_t(w), int16_t(h), int16_t(wCLASS_FORM), father);
    if (window <= 0)
        return window;
    m_local.LocalEnable(window, kAllStates);
    if (!caption.empty())
        m_local.LocalSetCaption(window, HP_CAPTION, caption);
    return window;
}

int32_t DwmLocalCreators::CreateIn(int form, int x, int y, int w, int h, int16_t type)
{
    // A negative form leaves the position untouched and is still passed on as the father.
    // Otherwise a control at x 3 in a form whose left is 10 is created at 13. Positions and sizes
    // are cut to 16 bits, so they must fit after the shift.
    if (form >= 0) {
        x += m_local.LocalGetProperty(form, HP_LEFT);
        y += m_local.LocalGetProperty(form, HP_TOP);
    }
    return m_local.LocalCreate(int16_t(x), int16_t(y), int16_t(w), int16_t(h), type, int16_t(form));
}

void DwmLocalCreators::SetStatus(int32_t window, const std::string &status)
{
    // Sent for an empty status too; callers don't filter it.
    m_local.LocalSetCaption(window, HP_STATUS_LINE, status);
}

// Returns the x for the control that follows. Label "Name" at 2 with a negative x gives 2 + 4 + 1
// = 7, leaving one cell between; an x of 0 or more is kept. Without a label nothing is created and
// even a negative x comes back unchanged. The label's window number is not passed on, and the
// label remains if the control's creation then fails.
int DwmLocalCreators::LabelFirst(int form, int labelX, int y, const std::string &label, int x)
{
    if (label.empty())
        return x;
    LocalCreateLabel(form, labelX, y, 0, 1, label);
    return x < 0 ? labelX + textWidth(label) + 1 : x;
}

int DwmLocalCreators::LocalCreateFrame(int form, int x, int y, int w, int h, const std::string &caption)
{
    const int32_t window = CreateIn(form, x, y, w, h, int16_t(wCLASS_FRAME));
    if (window > 0 && !caption.empty())
        m_local.LocalSetCaption(window, HP_CAPTION, caption);
    return window;
}

int DwmLocalCreators::LocalCreateLabel(int form, int x, int y, int w, int h, const std::string &caption)
{
    // A width of zero or less means as wide as the caption, which LabelFirst and
    // LocalCreateListBox rely on when they pass 0.
    const int32_t window = CreateIn(form, x, y, w <= 0 ? textWidth(caption) : w, std::max(h, 1), int16_t(wCLASS_LABEL));
    if (window > 0 && !caption.empty())
        m_local.LocalSetCaption(window, HP_CAPTION, caption);
    return window;
}

int DwmLocalCreators::LocalCreateOption(int form, int x, int y, int w, int h, const std::string &caption,
                                        const std::string &status, bool checked)
{
    return CreateCheckable(form, x, y, w, h, caption, status, checked, int16_t(wCLASS_OPTION));
}

int DwmLocalCreators::LocalCreateCheck(int form, int x, int y, int w, int h, const std::string &caption,
                                       const std::string &status, bool checked)
{
    return CreateCheckable(form, x, y, w, h, caption, status, checked, int16_t(wCLASS_CHECK));
}

// Option and check buttons: the box's room beside the caption when no width is given.
int32_t DwmLocalCreators::CreateCheckable(int form, int x, int y, int w, int h, const std::string &caption,
                                          const std::string &status, bool checked, int16_t type)
{
    // A caption of three characters without a given width makes a control 7 cells wide.
    const int32_t window = CreateIn(form, x, y, w <= 0 ? textWidth(caption) + 4 : w, std::max(h, 1), type);
    if (window <= 0)
        return window;
    m_local.LocalSetCaption(window, HP_CAPTION, caption);
    // An unchecked button gets no command and keeps the state it was created with.
    if (checked)
        m_local.LocalSetProperty(window, HP_SET_CHECK, 1);
    SetStatus(window, status);
    return window;
}

int DwmLocalCreators::LocalCreateButton(int form, int x, int y, int w, int h, const std::string &caption,
                                        const std::string &status)
{
    // Just an exact 0 asks for the automatic width: "OK" gives 3, an empty caption 10. A negative
    // width is passed on as it is.
    if (w == 0)
        w = caption.empty() ? 10 : textWidth(caption) + 1;
    // Height 0 is a request for a button without a frame, not a size: it is created one row high
    // and its frame is then set to zeros. LocalCreateTextBox follows the same convention.
    const bool frameless = h == 0;
    const int32_t window = CreateIn(form, x, y, w, frameless ? 1 : h, int16_t(wCLASS_BUTTON));
    if (window <= 0)
        return window;
    if (frameless)
        m_local.LocalSetFrame(window, 0, 0, 0);
    m_local.LocalSetCaption(window, HP_CAPTION, caption);
    SetStatus(window, status);
    return window;
}

int DwmLocalCreators::LocalCreateProgress(int form, int x, int y, int w, int h, int labelX, const std::string &label,
                                          const std::string &status, int minimum, int maximum)
{
    LabelFirst(form, labelX, y, label, x);
    const int32_t window = CreateIn(form, x, y, w, h, int16_t(wCLASS_PROGRESS));
    if (window <= 0)
        return window;
    m_local.LocalSetProperty(window, HP_PROGRESS_MIN, minimum);
    m_local.LocalSetProperty(window, HP_PROGRESS_MAX, maximum);
    SetStatus(window, status);
    return window;
}

int DwmLocalCreators::LocalCreateDateTime(int form, int x, int y, int w, int h, uint32_t flags,
                                          const std::string &status)
{
    const int32_t window = CreateIn(form, x, y, w, h, int16_t(wCLASS_DATE_TIME));
    if (window <= 0)
        return window;
    // The completed flags keep bit 16, which also goes out alone as the next property: 0x10000
    // sends 0x100FF here and 1 there.
    m_local.LocalSetProperty(window, HP_DATE_FORMAT, int32_t(CompleteDateTimeFlags(flags)));
    m_local.LocalSetProperty(window, HP_DATE_EXTRA, (flags >> 16) & 1);
    SetStatus(window, status);
    return window;
}

int DwmLocalCreators::LocalCreateSpinButton(int form, int x, int y, int w, int h, int labelX, const std::string &label,
                                            const std::string &status, const std::array<int32_t, 5> &settings)
{
    LabelFirst(form, labelX, y, label, x);
    const int32_t window = CreateIn(form, x, y, w, h, int16_t(wCLASS_SPIN_BUTTON));
    if (window <= 0)
        return window;
    // All five values go in one command, in the caller's order.
    m_local.LocalSetSpinButton(window, settings);
    SetStatus(window, status);
    return window;
}

int DwmLocalCreators::LocalCreateComboBox(int form, int x, int y, int w, int h, int labelX, const std::string &label,
                                          const std::string &status)
{
    // The control takes the x that LabelFirst returns, so a negative x places it one cell past its
    // label.
    x = LabelFirst(form, labelX, y, label, x);
    const int32_t window = CreateIn(form, x, y, w, h, int16_t(wCLASS_COMBO_BOX));
    if (window > 0)
        SetStatus(window, status);
    return window;
}

int DwmLocalCreators::LocalCreateImage(int form, int x, int y, int w, int h)
{
    return CreateIn(form, x, y, w, h, int16_t(wCLASS_IMAGE));
}

int DwmLocalCreators::LocalCreatePicture(int form, int x, int y, int w, int h, int frameKind, int option1, int option2,
                                         const std::string &file)
{
    const int32_t window = CreateIn(form, x, y, w, h, int16_t(wCLASS_PICTURE));
    if (window <= 0)
        return window;
    m_local.LocalSetFrame(window, int16_t(frameKind), 0, 0);
    // The picture is loaded after the frame is set; an empty file name leaves the window without
    // one. A failed load does not change the returned window number.
    if (!file.empty())
        m_local.LocalLoadPicture(window, file, option1, int16_t(option2));
    m_local.LocalEnable(window, kAllStates);
    return window;
}

int DwmLocalCreators::LocalCreateListBox(int form, int x, int y, int w, int h, const std::string &label,
                                         const std::string &status)
{
    // The label sits above the list, not beside it: for a list at row 5 it takes row 3 and row 4
    // stays free. The caller has to leave those two rows.
    if (!label.empty())
        LocalCreateLabel(form, x, y - 2, 0, 1, label);
    const int32_t window = CreateIn(form, x, y, w, h, int16_t(wCLASS_LIST_BOX));
    if (window > 0)
        SetStatus(window, status);
    return window;
}

int DwmLocalCreators::LocalCreateTextBox(int form, int x, int y, int w, int h, int labelX, const std::string &label,
                                         const std::string &status, const std::string &text, uint32_t options,
                                         int32_t value)
{
    x = LabelFirst(form, labelX, y, label, x);
    const bool frameless = h == 0;
    const int32_t window = CreateIn(form, x, y, w, frameless ? 1 : h, int16_t(wCLASS_TEXT_BOX));
    if (window <= 0)
        return window;
    if (frameless)
        m_local.LocalSetFrame(window, 0, 0, 0);
    // With both values zero the box keeps its settings from creation. When sent, they go before
    // the text is written, and only the low 16 bits of options are used.
    if (options != 0 || value != 0)
        m_local.LocalSetTextBox(window, uint16_t(options), value);
    m_local.LocalWriteText(window, text);
    SetStatus(window, status);
    return window;
}

// Bits above the low 16 of value are dropped.
int DwmLocalCreators::LocalEnable(int window, uint32_t value) { return m_local.LocalEnable(window, uint16_t(value)); }
int DwmLocalCreators::LocalFocus(int window) { return m_local.LocalFocus(window); }
int DwmLocalCreators::LocalRefresh(int window) { return m_local.LocalRefresh(window); }
int DwmLocalCreators::LocalSetFrame(int window, int a, int b, int c)
{
    return m_local.LocalSetFrame(window, int16_t(a), int16_t(b), int16_t(c));
}

int DwmLocalCreators::LocalLoadPicture(int window, const std::string &file, int option1, int option2)
{
    return m_local.LocalLoadPicture(window, file, option1, int16_t(option2));
}

int DwmLocalCreators::LocalSetCaption(int window, int property, const std::string &text)
{
    return m_local.LocalSetCaption(window, uint16_t(property), text);
}

int DwmLocalCreators::LocalSetProperty(int window, int property, int32_t value)
{
    return m_local.LocalSetProperty(window, property, value);
}

// Sets the font on the window object itself rather than through a command. -1 covers three cases:
// the number finds no window, the window's object is not a HostWindow, or setFont returns false.
int DwmLocalCreators::SetWindowFont(int window, const std::string &face, int height)
{
    CWMObj *obj = m_dwm.LookupWindow(window, LookupMode::Quiet);
    auto *hostWindow = obj ? dynamic_cast<HostWindow *>(obj->GetWnd()) : nullptr;
    return hostWindow && hostWindow->setFont(face, height) ? 0 : -1;
}

// Fills a zeroed packet by hand, little-endian: 16-bit fields at offsets 16 to 26, then the 32-bit
// flags at 28. The window number and the entry's small fields keep their low 16 bits. The text and
// status travel beside the packet as a list, text first, so that order must hold.
int DwmLocalCreators::SetMenuItem(uint16_t code, int window, const MenuEntry &entry)
{
    std::array<uint8_t, 1024> packet{};
    DwmHeader{code, CMODE_WAIT_FOR_OTHER, 44, 0, 0, 0}.Write(packet);
    const auto w16 = [&](size_t at, int32_t v) { platform::storeLe16(packet.data() + at, uint16_t(v)); };
    // The one image number fills both slots, at 22 and 24.
    w16(16, window), w16(18, entry.number), w16(20, entry.level), w16(22, entry.image), w16(24, entry.image), w16(26, entry.id);
    platform::storeLe32(packet.data() + 28, entry.flags);
    return m_dwm.ExecuteCmdQWS(packet, {entry.text, entry.status});
}

int DwmLocalCreators::LocalSetMenu(int window, const MenuEntry &entry) { return SetMenuItem(kCwSetMenu, window, entry); }

int DwmLocalCreators::LocalSetContext(int window, const MenuEntry &entry)
{
    return SetMenuItem(kCwSetContext, window, entry);
}

} // namespace remotegui
