/*
 * Translates a control's Qt key, mouse and focus input into calls on its window object. A key is
 * first reduced to a virtual key, offered as an input event and, if not taken, handed to the
 * object's own keyboard handling; the boolean results tell the caller whether the input is used
 * up. Warnings go another way, to the remote GUI object.
 */
#include "remotegui/ui/ControlEvents.h"

#include <QGuiApplication>

#include "remotegui/CDwm.h"
#include "remotegui/HostKeys.h"
#include "remotegui/HostWindows.h"
#include "terminal/CWMObj.h"

namespace remotegui::ui {

using namespace terminal;

// Letters, digits and function keys run in sequence in both numberings, so the offset from the
// start of the range converts them: F5 is four past F1 and gives 0x74. ControlKeyDown and
// ControlKeyUp treat 0 as not taken.
uint32_t VirtualKey(const QKeyEvent &event)
{
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return uint32_t('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return uint32_t('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return uint32_t(0x70 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab: case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    default: return 0;
    }
}

namespace {
uint32_t repeatOf(const QKeyEvent &e) { return uint32_t(std::max(1, e.count())); }
// The scan code as a key message's flags carry it in their low byte.
uint32_t flagsOf(const QKeyEvent &e)
{
    const uint32_t native = e.nativeScanCode();
    // Lowers the native code by 8, so 38 becomes 30; smaller codes give 0 because the unsigned
    // subtraction would wrap.
    return native >= 8 ? native - 8 : 0;
}
} // namespace

bool ControlKeyDown(CWMObj *owner, const QKeyEvent &event)
{
    if (!owner)
        return false;
    const uint32_t key = VirtualKey(event);
    if (!key)
        return false;
    if (owner->FireInputEvent(wEVENT_KeyDown, key, repeatOf(event), flagsOf(event)))
        return true;
    return owner->OnControlChar(CWMObj::kKeyDown, key) != 0;
}

bool ControlKeyUp(CWMObj *owner, const QKeyEvent &event)
{
    if (!owner)
        return false;
    const uint32_t key = VirtualKey(event);
    if (!key)
        return false;
    if (owner->FireInputEvent(wEVENT_KeyUp, key, repeatOf(event), flagsOf(event)))
        return true;
    return owner->OnControlChar(CWMObj::kKeyUp, key) != 0;
}

bool FireHostKeyCode(CWMObj *owner, const QKeyEvent &event)
{
    // Without a KeyPress callback the key is reported as not taken, which leaves it to the
    // caller's other handling.
    if (!owner || !owner->HasEventCallback(wEVENT_KeyPress))
        return false;
    const std::optional<uint8_t> code =
        HostKeyCodeOf(VirtualKey(event), event.modifiers().testFlag(Qt::ShiftModifier));
    return code && owner->FireInputEvent(wEVENT_KeyPress, *code, 1, 0);
}

bool FireCharacter(CWMObj *owner, uint32_t character)
{
    return owner && owner->FireInputEvent(wEVENT_KeyPress, character, 1, 0);
}

void FireValue(CWMObj *owner, uint16_t event, uint16_t value)
{
    if (!owner)
        return;
    EventData data;
    data.wParam1 = value;
    owner->FireEvent(event, &data);
}

void FireButtonClick(CWMObj *owner, int checkState)
{
    if (!owner)
        return;
    // Comes before the state is read below, so that the event carries the state after the
    // selection.
    if (owner->typeCode() == wCLASS_OPTION)
        owner->SelectOptionInGroup();
    EventData data;
    // The window's own check state wins; the argument counts only for an owner without a window.
    data.wParam1 = uint16_t(owner->GetWnd() ? owner->GetWnd()->checkState() : checkState);
    if (!owner->FireEvent(wEVENT_Click, &data))
        owner->FireEvent(wEVENT_Change, &data);
}

bool RouteRightButton(CWMObj *owner, const QMouseEvent &event)
{
    if (!owner || event.button() != Qt::RightButton)
        return false;
    constexpr uint32_t kMkRButton = 0x02, kMkShift = 0x04, kMkControl = 0x08;
    uint32_t flags = kMkRButton;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= kMkShift;
    if (event.modifiers() & Qt::ControlModifier)
        flags |= kMkControl;
    const QPoint at = event.position().toPoint();
    // The flags join the button with the held modifiers, so Ctrl with the right button gives 0x02
    // | 0x08 = 0x0A. The point is relative to the widget that received the event.
    return owner->RouteMouseEvent(flags, at.x(), at.y(), false) != 0;
}

void PropagateStatusText(CWMObj *owner)
{
    if (!owner || owner->isDying())
        return;
    CWMObj *form = owner->GetFormObj(true);
    if (!form)
        return;
    // The form's menu commands name the control that had the focus last.
    if (form != owner)
        form->SetActiveChild(*owner);
    // Returns only after the form has noted its active child; an empty text leaves the status bar
    // as it was.
    if (owner->GetStatusText().empty())
        return;
    // The cast gives null both for a form without a window and for a window of another kind.
    if (auto *window = dynamic_cast<HostWindow *>(form->GetWnd()))
        window->showStatusText(owner->GetStatusText());
}

void FireGotFocus(CWMObj *owner)
{
    // Runs first so that a handler of GotFocus already finds this control as the form's active
    // child.
    PropagateStatusText(owner);
    if (owner)
        owner->FireEvent(wEVENT_GotFocus, nullptr);
}

void FireLostFocus(CWMObj *owner)
{
    if (owner)
        owner->FireEvent(wEVENT_LostFocus, nullptr);
}

void ReportControlWarning(const std::string &text)
{
    if (auto *dwm = dynamic_cast<CDwm *>(CWMObj::remoteGui()))
        dwm->ReportNamedObject(text);
}

void NoteControlWarning(const std::string &text)
{
    if (auto *dwm = dynamic_cast<CDwm *>(CWMObj::remoteGui()))
        dwm->NoteNamedObject(text);
}

} // namespace remotegui::ui
