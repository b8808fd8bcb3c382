// The windows the host opens on the terminal view by number: the registry's host on Qt. Host
// terminal windows are top-level frames holding a child terminal (CSonWnd); buttons, labels and
// the drive list are widgets inside their parent. ObjWindow adapters let the window objects
// ask the widgets, and the desktop answers the keyboard state and the beep.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "terminal/WindowRegistry.h"

namespace terminal::ui {

class COrvexwsView;
class CSonWnd;

// A widget behind a window object; destroyed with the object.
class QtObjWindow : public ObjWindow {
public:
    QtObjWindow(QWidget *widget, WindowKind kind);
    ~QtObjWindow() override;
    QWidget *widget() const { return m_widget; }

    WindowKind kind() const override { return m_kind; }
    bool isEnabled() const override;
    void setEnabled(bool on) override;
    void show(bool shown) override;
    void raise() override;
    bool setFocus() override;
    bool hasFocus() const override;
    std::string text() const override;
    std::optional<CellRect> screenRect() const override;
    void move(int x, int y) override;
    void place(const CellRect &pixels) override;
    int checkState() const override;
    void setChecked(bool on) override;
    void postClick() override;

private:
    QPointer<QWidget> m_widget;
    WindowKind m_kind;
};

// The frame of a host terminal window, placed in the view's pixels.
class SonFrame : public QtObjWindow {
public:
    SonFrame(COrvexwsView &view, CSonWnd *son, QWidget *frame);
    CWSWnd *terminalWindow() override;
    CSonWnd *son() const;
    void move(int x, int y) override;
    void setFrameStyle(int code) override;
    bool setScrollState(uint16_t hPos, uint16_t vPos, uint16_t hTotal, uint16_t vTotal) override;

private:
    COrvexwsView &m_view;
    QPointer<CSonWnd> m_son;
};

class QtObjDesktop : public ObjDesktop {
public:
    void beep() override;
    KeyState keyState() const override;
    std::optional<std::pair<int, int>> cursorPos() const override;
};

class ViewWindows : public RegistryHost {
public:
    explicit ViewWindows(COrvexwsView &view);
    WindowRegistry &registry() { return m_registry; }

    CWMObj &viewObject() override;
    CWSWnd &viewTerminal() override;
    std::unique_ptr<ObjWindow> CreateChildWindow(const OpenParams &params, CellRect cells,
                                                 ObjWindow *parentWindow, CWMObj &owner) override;
    // Makes the frame of a host terminal window around its client (a form's frame when form),
    // owned by the entry's object; without one the frame is a plain window.
    using FrameMaker = std::function<QWidget *(CWMObj &owner, bool form, QWidget *client)>;
    void SetFrameMaker(FrameMaker maker) { m_frameMaker = std::move(maker); }
    std::pair<int, int> CellToPixels(int col, int row) const override;
    bool ResizeScreenKeepFrame(uint16_t cols, uint16_t rows) override;
    void ShowWndError(std::string_view text) override;
    std::optional<std::string> ErrorText(int code) const override;
    void Trace(std::string_view text) override;
    uint16_t ownAddressLow16() const override;
    void SetRwmResult(uint8_t code) override;
    void RwmInactive() override;
    bool focusInside() const override;
    void SetMousePos(int col, int row) override;
    std::pair<uint16_t, uint16_t> displayCells() const override;
    void OutputWindowChanged(CWSWnd &output) override;

private:
    std::unique_ptr<ObjWindow> createFrame(const OpenParams &params, CellRect cells, CWMObj &owner);
    QRect pixelsOf(CellRect cells) const;

    COrvexwsView &m_view;
    FrameMaker m_frameMaker;
    // The child terminal that is the output window, or none while the view is.
    QPointer<CSonWnd> m_pActiveSonWnd;
    WindowRegistry m_registry{*this};
};

} // namespace terminal::ui
