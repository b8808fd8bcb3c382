/*
 * Shows a host form in a top-level window of its own and passes the close box and the end of a
 * media clip to the form's object as events. MakeFormFrame builds the frame, binds the owner,
 * wraps the client in a view and has CreateClient fit the frame round it. While the frame lives
 * the main window is minimised; the destructor brings it back and returns the focus. The frame
 * does not own the object it is bound to, and without one it closes like an ordinary window.
 */
#include "remotegui/ui/CWMFrmWnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "remotegui/ui/ControlEvents.h"
#include "remotegui/ui/CWMViews.h"
#include "terminal/CWMObj.h"
#include "terminal/ui/ViewWindows.h"

namespace remotegui::ui {

using namespace terminal;

CWMFrmWnd::CWMFrmWnd(QWidget *mainWindow, FrameParts parts)
    : QMainWindow(nullptr), m_mainWindow(mainWindow), m_previousFocus(QApplication::focusWidget())
{
    if (!parts.caption)
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint);
    if (parts.toolBar) {
        m_toolBar = new QToolBar(this);
        m_toolBar->setIconSize(QSize(20, 20));
        m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
        addToolBar(Qt::TopToolBarArea, m_toolBar);
    }
    if (parts.menu)
        menuBar();
    if (parts.statusBar) {
        QFont font(QStringLiteral("MS Sans Serif"), 8, QFont::Normal);
        statusBar()->setFont(font);
        statusBar()->setSizeGripEnabled(false);
    }
    // The host's form takes the user's attention: the terminal's window steps aside.
    if (m_mainWindow && m_mainWindow->isVisible() && !m_mainWindow->isMinimized()) {
        m_mainWindow->showMinimized();
        // Set only when this frame did the minimising, so the destructor leaves alone a main
        // window that the user had minimised before.
        m_minimisedMain = true;
    }
}

CWMFrmWnd::~CWMFrmWnd()
{
    // A main window on its way out (this frame goes with it) has been hidden already.
    if (m_minimisedMain && m_mainWindow && m_mainWindow->isVisible() && m_mainWindow->isMinimized())
        m_mainWindow->showNormal();
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
}

void CWMFrmWnd::SetOwnerObj(CWMObj *owner)
{
    m_owner = owner;
    if (!owner)
        return;
    for (uint16_t event : {wEVENT_Terminate, wEVENT_MciEnd, wEVENT_KeyPress})
        owner->EnableEvent(event, kEventNoCallback);
}

void CWMFrmWnd::CreateClient(QWidget *view)
{
    const QSize asked = view->size();
    setCentralWidget(view);
    // The client keeps the size the host asked for; the frame grows by its bars.
    view->setMinimumSize(asked);
    adjustSize();
    // The minimum served only to make adjustSize keep the asked size; left in place, it would stop
    // the user from making the frame smaller.
    view->setMinimumSize(QSize());
}

void CWMFrmWnd::MciNotify()
{
    if (m_owner)
        m_owner->FireEvent(wEVENT_MciEnd, nullptr);
}

void CWMFrmWnd::closeEvent(QCloseEvent *event)
{
    if (!m_owner) {
        QMainWindow::closeEvent(event);
        return;
    }
    // Ignoring the event keeps the frame open; it goes when its owner side destroys it in answer
    // to Terminate.
    event->ignore();
    m_owner->FireEvent(wEVENT_Terminate, nullptr);
}

void CWMFrmWnd::enterEvent(QEnterEvent *event)
{
    ApplyOwnerPointer(*this, m_owner);
    QMainWindow::enterEvent(event);
}

CWMFrmWnd *MakeFormFrame(CWMObj &owner, bool form, QWidget *client, QWidget *mainWindow)
{
    auto *frame = new CWMFrmWnd(mainWindow, FrameParts{true, false, true, true});
    frame->SetOwnerObj(&owner);
    QWidget *view = nullptr;
    if (form) {
        auto *formView = new CWMFormView;
        formView->SetOwnerObj(&owner);
        view = formView;
    } else {
        auto *ownView = new CWMView;
        ownView->SetOwnerObj(&owner);
        view = ownView;
    }
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(client);
    // CreateClient reads the view's size as the size asked for, so the view must have the client's
    // size before that call.
    view->resize(client->size());
    frame->CreateClient(view);
    return frame;
}

void NotifyMediaEnd(CWMObj &obj)
{
    auto *window = dynamic_cast<terminal::ui::QtObjWindow *>(obj.GetWnd());
    if (auto *frame = window ? dynamic_cast<CWMFrmWnd *>(window->widget()) : nullptr)
        frame->MciNotify();
    else
        obj.FireEvent(wEVENT_MciEnd, nullptr);
}

} // namespace remotegui::ui
