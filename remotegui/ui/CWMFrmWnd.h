// A host form as a top-level frame window (the terminal view's windows, application option
// 512): a client view of the size the host asked for, with a tool bar and a status bar when
// switched on. The host decides when it closes: the close box raises Terminate on the owner
// and the frame stays; the end of a media clip raises MciEnd. While it is open the
// application's main window is minimised, and restored when it goes.
#pragma once

#include <QMainWindow>
#include <QPointer>

class QStatusBar;
class QToolBar;

namespace terminal {
class CWMObj;
}

namespace remotegui::ui {

// What a frame shows besides its client; all of it by default.
struct FrameParts {
    bool caption = true, menu = true, toolBar = true, statusBar = true;
};

class CWMFrmWnd : public QMainWindow {
public:
    // mainWindow: the application's main window (none: nothing is minimised).
    explicit CWMFrmWnd(QWidget *mainWindow, FrameParts parts = {});
    ~CWMFrmWnd() override;

    // Binds the form's object and offers its Terminate, MciEnd and KeyPress events.
    void SetOwnerObj(terminal::CWMObj *owner);
    terminal::CWMObj *owner() const { return m_owner; }
    // The client view, kept at its size: the frame grows by its caption, bars and menu.
    void CreateClient(QWidget *view);
    QWidget *client() const { return centralWidget(); }
    // The media window's notice that a clip played in the form ended.
    void MciNotify();
    QToolBar *toolBar() const { return m_toolBar; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    terminal::CWMObj *m_owner = nullptr;
    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_previousFocus;
    QToolBar *m_toolBar = nullptr;
    bool m_minimisedMain = false;
};

// The frame of one of the terminal view's host windows: a form frame bound to the entry's
// object, whose client view (a form's view for a form, else a view of its own) holds the
// host terminal window.
CWMFrmWnd *MakeFormFrame(terminal::CWMObj &owner, bool form, QWidget *client, QWidget *mainWindow);

// The end of a media clip played for one of the terminal view's host windows: its frame's
// notice when it has a form frame, else MciEnd on the object.
void NotifyMediaEnd(terminal::CWMObj &obj);

} // namespace remotegui::ui
