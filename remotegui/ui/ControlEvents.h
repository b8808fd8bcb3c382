// The conventions every host control follows with its window object: keys (the host's key
// codes, key-down and key-up events before the form's own keyboard), clicks of buttons, the
// right button, and the status text on focus. A control without an owner raises nothing.
#pragma once

#include <string>

#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdint>

namespace terminal {
class CWMObj;
}

namespace remotegui::ui {

// The virtual key of a Qt key event (0 for keys the host never sees by key code).
uint32_t VirtualKey(const QKeyEvent &event);

// KeyDown, then the form's keyboard; true when one of them took the key.
bool ControlKeyDown(terminal::CWMObj *owner, const QKeyEvent &event);
bool ControlKeyUp(terminal::CWMObj *owner, const QKeyEvent &event);
// A function or cursor key as the host's KeyPress code, when the host listens to KeyPress.
bool FireHostKeyCode(terminal::CWMObj *owner, const QKeyEvent &event);
// A typed character as KeyPress; true when the host took it.
bool FireCharacter(terminal::CWMObj *owner, uint32_t character);
// A button's click: an option button first checks itself in its ring, then Click with the
// check state, or Change when the host takes no Click.
void FireButtonClick(terminal::CWMObj *owner, int checkState);
// The right button goes to the owner's routing; true when it took it.
bool RouteRightButton(terminal::CWMObj *owner, const QMouseEvent &event);
// The owner's status-line text to its form's status bar.
void PropagateStatusText(terminal::CWMObj *owner);
// The focus coming: the status text shown, then GotFocus; and going: LostFocus.
void FireGotFocus(terminal::CWMObj *owner);
void FireLostFocus(terminal::CWMObj *owner);
// Value data: the first word holds the value.
void FireValue(terminal::CWMObj *owner, uint16_t event, uint16_t value);
// A control's warning goes to the executor as a named warning, at once or after the command
// that runs (a list's columns are told once its fill is done); without one nothing is said.
void ReportControlWarning(const std::string &text);
void NoteControlWarning(const std::string &text);

} // namespace remotegui::ui
