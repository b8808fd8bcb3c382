// What a window object asks of the window that shows it, of the desktop around it and of the
// remote GUI that registers its windows. The widget layer and the remote GUI implement these;
// without a remote GUI the object delivers no events and finds no ancestors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "terminal/CScreenBuf.h"
#include "terminal/WMEvents.h"

namespace terminal {

class CWMObj;
class CWSWnd;

enum class WindowKind : uint8_t {
    Other, TerminalWindow, TerminalView, FormView, Frame, Dialog, PushButton, CheckBox,
    RadioButton, GroupBox, Static, Edit, ListView, ListBox, Tree, ComboBox, DateTime,
    SpinButton, MessageBox, PictureBox, ImageList, Menu,
};

inline bool IsButtonKind(WindowKind k)
{
    return k == WindowKind::PushButton || k == WindowKind::CheckBox || k == WindowKind::RadioButton ||
           k == WindowKind::GroupBox;
}

class ObjWindow {
public:
    virtual ~ObjWindow() = default;
    virtual WindowKind kind() const = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual void show(bool shown) = 0;
    virtual void raise() {}
    // True when the window holds the focus afterwards.
    virtual bool setFocus() = 0;
    virtual bool hasFocus() const = 0;
    virtual std::string text() const = 0;
    virtual std::optional<CellRect> screenRect() const = 0;
    virtual void move(int x, int y) = 0;
    // The window's normal placement in its parent's client pixels.
    virtual void place(const CellRect & /*pixels*/) {}
    // Buttons.
    virtual int checkState() const { return 0; }
    virtual void setChecked(bool) {}
    virtual void postClick() {}
    // Dialogs: the default push button's window number, none when there is none.
    virtual std::optional<int> defaultButton() const { return std::nullopt; }
    virtual void setDefaultButton(int /*wnr*/) {}
    // The terminal window the window shows (itself, or the one inside a frame).
    virtual CWSWnd *terminalWindow() { return nullptr; }
    virtual void applyStyle(uint16_t /*flags*/) {}
    // A host terminal window's frame: 0 none, 1 border, 2 border and sizing frame.
    virtual void setFrameStyle(int /*code*/) {}
    // A child terminal's scroll bars from the host's positions and totals; false when the
    // window is no child terminal.
    virtual bool setScrollState(uint16_t, uint16_t, uint16_t, uint16_t) { return false; }
    // A scroll bar's position, range and page; none when the window has no such bar.
    struct ScrollBarState {
        int pos, min, max, page;
    };
    virtual std::optional<ScrollBarState> scrollBar(bool /*vertical*/) const { return std::nullopt; }
    // The debug view: a blue one-pixel frame round the client area, and the window number
    // white on blue at its top-left corner (none: taken away).
    virtual void showDebugFrame(bool /*on*/) {}
    virtual void showWindowNumber(std::optional<int32_t> /*number*/) {}
};

class ObjDesktop {
public:
    virtual ~ObjDesktop() = default;
    virtual ObjWindow *focusWindow() const { return nullptr; }
    virtual void giveFocusBack(ObjWindow *window) { if (window) window->setFocus(); }
    virtual void beep() {}
    virtual KeyState keyState() const { return {}; }
    // The mouse cursor in screen pixels.
    virtual std::optional<std::pair<int, int>> cursorPos() const { return std::nullopt; }
};

// The remote GUI's side: its window registry, tab-stop search, event delivery and reports.
class DwmServices {
public:
    virtual ~DwmServices() = default;
    virtual CWMObj *LookupWindow(int32_t wnr) = 0;
    // The tab stop with number tab in the form; may adjust tab (past the highest: 1).
    virtual CWMObj *FindTabStopObj(CWMObj &form, int32_t &tab) = 0;
    // Sends the record at once or queues it for the host; false when it was not taken.
    virtual bool PostEvent(CWMObj &from, const DWMMSG &record) = 0;
    virtual void ReportCmdError(std::string_view text) = 0;
    // A line of the remote GUI's trace, written while its trace is on.
    virtual void Trace(std::string_view /*line*/) {}
    // A screen rectangle in host units; none: one cell is 8 by 16 pixels.
    virtual std::optional<CellRect> ScaleRect(const CellRect & /*screenPixels*/) { return std::nullopt; }
    // The window rectangle, in its parent's client pixels, of an object of the type placed at
    // the cells under the parent.
    virtual std::optional<CellRect> CalcChildRect(int32_t /*parentNumber*/, int32_t /*type*/, const CellRect & /*cells*/)
    {
        return std::nullopt;
    }
    // Shows the object's context menu at a screen point; the tracking's result.
    virtual int TrackContextMenu(CWMObj & /*obj*/, int /*x*/, int /*y*/) { return 0; }
    // The debug view's box with the object's dump, modeless; closing it by the user turns the
    // object's debug view off. False when no box can be shown.
    virtual bool OpenDebugBox(CWMObj & /*obj*/, const std::string & /*caption*/, const std::string & /*text*/)
    {
        return false;
    }
    virtual void CloseDebugBox(CWMObj & /*obj*/) {}
};

} // namespace terminal
