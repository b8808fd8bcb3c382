// The main frame's layout, bars and full screen: the view centred in its background, the two
// bar sets (normal and full screen) with the menu bar, tool bar, status bar and view frame,
// and full screen, which hides caption and borders and puts the normal placement back after.
#include "app/frame/CMainFrame.h"

#include "shell/COrvexwsAppCore.h"
#include "app/frame/FrameBackground.h"
#include "app/frame/FrameLayout.h"
#include "app/frame/FrameResources.h"
#include "app/frame/FrameStrings.h"

#include "terminal/ui/COrvexwsView.h"

#include "platform/messagequeue.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace app::ui {

void CMainFrame::RecalcLayout()
{
    if (m_background)
        m_background->Relayout();
}

void CMainFrame::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    fitOuterTarget();
    layoutPanes();
    NoteSettingsChanged();
}

void CMainFrame::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    fitOuterTarget();
    NoteSettingsChanged();
}

QRect CMainFrame::OuterRect(const QRect &client) const
{
    const QRect frame = frameGeometry(), inner = geometry();
    return client.marginsAdded({inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                                frame.bottom() - inner.bottom()});
}

void CMainFrame::PlaceOuter(const QRect &outer)
{
    m_outerTarget = outer;
    const QRect client = geometry(), decorated = OuterRect(client);
    resize(outer.size() - (decorated.size() - client.size()));
    // move() places the decoration's corner, unlike setGeometry(), which places the client's.
    move(outer.topLeft());
}

bool CMainFrame::GrowToHoldView()
{
    const QSize more = m_background ? m_background->missingRoom() : QSize(0, 0);
    if (more == QSize(0, 0))
        return true;
    if (isMaximized() || isFullScreen() || m_bFullScreenOn || !screen())
        return false;
    const QRect area = screen()->availableGeometry();
    QRect outer = OuterRect(geometry());
    const QSize wanted = outer.size() + more;
    outer.setSize(wanted.boundedTo(area.size()));
    // What runs past the area's right or bottom edge moves back in.
    outer.moveLeft(std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())));
    outer.moveTop(std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())));
    PlaceOuter(outer);
    return outer.size() == wanted;
}

void CMainFrame::fitOuterTarget()
{
    // Until the window manager has decorated the frame, its decoration has no size.
    if (!m_outerTarget || frameGeometry() == geometry() || isMaximized() || isFullScreen())
        return;
    const QRect outer = *m_outerTarget;
    m_outerTarget.reset();
    PlaceOuter(outer);
    m_outerTarget.reset();
}

void CMainFrame::NoteSettingsChanged()
{
    constexpr std::chrono::milliseconds kAutoSaveDelay{500};
    if (m_app.m_model.m_wSaveOnExit == CSettingsModel::kAlwaysSave && isVisible())
        setTimer(timer::kAutoSave, kAutoSaveDelay);
}

// A pane that does not fit is left out with all after it, so none is drawn over another and
// the message keeps some room.
void CMainFrame::layoutPanes()
{
    constexpr int kMessageRoom = 80, kGripAndMargins = 24;
    QLayout *bar = statusBar()->layout();
    const int spacing = bar ? std::max(0, bar->spacing()) : 0;
    int room = width() - kMessageRoom - kGripAndMargins;
    bool fits = m_panesShown;
    // Qt lays the whole bar out again for each pane it shows: with eleven panes coming back
    // after a message, the bar is laid out once, after the last.
    const bool laidOutEach = bar && bar->isEnabled();
    if (laidOutEach)
        bar->setEnabled(false);
    bool changed = false;
    for (const PaneDef &def : kStatusPanes) {
        if (def.id == pane::kMessage)
            continue;
        QLabel *label = m_panes.at(def.id);
        const int need = std::max(label->minimumWidth(), label->sizeHint().width()) + spacing;
        fits = fits && need <= room;
        if (fits)
            room -= need;
        changed = changed || label->isHidden() == fits;
        label->setVisible(fits);
    }
    if (laidOutEach) {
        bar->setEnabled(true);
        if (changed)
            bar->activate();
    }
}

void CMainFrame::RepaintBackground(bool force)
{
    (void)force; // the band repaints itself whole; there is no colour of the view to follow
    if (m_background)
        m_background->update();
}

CMainFrame::BarFlags CMainFrame::GetBarFlagPtrs()
{
    CSettingsModel &m = m_app.m_model;
    if (m_bFullScreenOn)
        return {&m.m_bFullScrHideMenu, &m.m_bFullScrToolBar, &m.m_bFullScrStatusBar, &m.m_bFullScrViewFrame};
    return {&m.m_bHideMenu, &m.m_bToolBar, &m.m_bStatusBar, &m.m_bViewFrame};
}

bool CMainFrame::IsFullScreen() const { return m_bFullScreenOn; }

// The bars follow the set in force.
void CMainFrame::applyBarSet()
{
    const BarFlags flags = GetBarFlagPtrs();
    SetBarVisible(cmd::kToolBar, *flags.toolBar);
    SetBarVisible(cmd::kStatusBar, *flags.statusBar);
    ShowMenuBar(!*flags.menuHidden);
    if (m_background)
        m_background->setViewFrame(*flags.viewFrame);
    if (QAction *item = action(cmd::kViewFrame))
        item->setChecked(*flags.viewFrame);
}

void CMainFrame::SetBarVisible(int id, bool value)
{
    switch (id) {
    case cmd::kViewFrame:
        *GetBarFlagPtrs().viewFrame = value;
        if (m_background)
            m_background->setViewFrame(value);
        if (QAction *item = action(cmd::kViewFrame))
            item->setChecked(value);
        RepaintBackground(true);
        return;
    case cmd::kMenuBar:
        // The flag holds the negation of what ends up shown.
        *GetBarFlagPtrs().menuHidden = value;
        OnToggleBarOption(cmd::kMenuBar);
        return;
    case cmd::kToolBar:
    case cmd::kStatusBar: {
        QWidget *bar = id == cmd::kToolBar ? static_cast<QWidget *>(m_toolBar) : statusBar();
        if (bar->isVisibleTo(this) != value)
            bar->setVisible(value);
        if (QAction *item = action(id))
            item->setChecked(value);
        updateCommandStates();
        RecalcLayout();
        return;
    }
    default:
        return;
    }
}

void CMainFrame::OnBarCheck(int id)
{
    QWidget *bar = id == cmd::kToolBar ? static_cast<QWidget *>(m_toolBar) : statusBar();
    bar->setVisible(!bar->isVisibleTo(this));
    const BarFlags flags = GetBarFlagPtrs();
    *flags.toolBar = m_toolBar->isVisibleTo(this);
    *flags.statusBar = statusBar()->isVisibleTo(this);
    action(cmd::kToolBar)->setChecked(*flags.toolBar);
    action(cmd::kStatusBar)->setChecked(*flags.statusBar);
    updateCommandStates();
    RecalcLayout();
    NoteSettingsChanged();
}

void CMainFrame::OnToggleBarOption(int id)
{
    const BarFlags flags = GetBarFlagPtrs();
    if (id == cmd::kMenuBar) {
        const bool wasHidden = *flags.menuHidden;
        *flags.menuHidden = !wasHidden;
        ShowMenuBar(wasHidden);
    } else if (id == cmd::kViewFrame) {
        SetBarVisible(cmd::kViewFrame, !*flags.viewFrame);
    }
    NoteSettingsChanged();
}

void CMainFrame::ShowMenuBar(bool show)
{
    menuBar()->setVisible(show);
    if (QAction *item = action(cmd::kMenuBar))
        item->setChecked(show);
    RecalcLayout();
    ShowFloatingMenuBar(!show);
}

void CMainFrame::ShowFloatingMenuBar(bool show)
{
    CSettingsModel &m = m_app.m_model;
    if (!show) {
        if (!m_floatingMenu)
            return;
        const QPoint at = m_floatingMenu->pos();
        m.m_nFullScrButtonX = at.x();
        m.m_nFullScrButtonY = at.y();
        delete m_floatingMenu;
        m_floatingMenu = nullptr;
        return;
    }
    if (m_floatingMenu || !m_app.IsGenOptionOn(gen::kFullScrOffButton))
        return;
    m_floatingMenu = new QToolBar(QStringLiteral("Menu"), this);
    m_floatingMenu->setObjectName("FloatingMenuBar");
    m_floatingMenu->setWindowFlags(Qt::Tool);
    m_floatingMenu->setWindowTitle(QStringLiteral("Menu"));
    m_floatingMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QToolBar *bar = m_floatingMenu;
    m_floatingMenu->addAction(QStringLiteral("Menu"), this,
                              [this, bar] { TrackContextMenu(bar->mapToGlobal(QPoint(0, bar->height()))); });
    // Full screen: held inside the screen's work area; otherwise inside the frame's client area,
    // below its bars, so that the button covers none of the tool bar's.
    const int barsBottom = centralWidget() ? centralWidget()->geometry().top() : 0;
    QRect area = m_bFullScreenOn && screen() ? screen()->availableGeometry()
                                             : QRect(mapToGlobal(QPoint(0, barsBottom)), size() - QSize(0, barsBottom));
    const QPoint inside = ClampFloatingMenuPos(QPoint(m.m_nFullScrButtonX, m.m_nFullScrButtonY) - area.topLeft(), area.size());
    m_floatingMenu->move(area.topLeft() + inside);
    m_floatingMenu->show();
}

void CMainFrame::EnterFullScreen(bool menuBarShown, bool toolBarShown, bool statusBarShown)
{
    if (m_bFullScreenOn)
        return;
    // The placement to come back to, taken before the window state changes.
    m_normalPlacement = normalGeometry().isValid() ? normalGeometry() : geometry();
    m_normalState = windowState() & ~Qt::WindowFullScreen;
    m_bFullScreenOn = true;
    m_app.m_model.m_bFullScreen = true;
    SetBarVisible(cmd::kStatusBar, statusBarShown);
    SetBarVisible(cmd::kToolBar, toolBarShown);
    ShowMenuBar(menuBarShown);
    if (m_background)
        m_background->setViewFrame(*GetBarFlagPtrs().viewFrame);
    showFullScreen();
    StripViewStyles();
    if (QAction *item = action(cmd::kFullScreen))
        item->setChecked(true);
    updateCommandStates();
    RecalcLayout();
}

void CMainFrame::ExitFullScreen()
{
    if (!m_bFullScreenOn)
        return;
    m_bFullScreenOn = false;
    m_app.m_model.m_bFullScreen = false;
    RestoreViewStyles();
    setWindowState(m_normalState);
    if (!(m_normalState & (Qt::WindowMaximized | Qt::WindowMinimized)))
        setGeometry(m_normalPlacement);
    show();
    // Menus and bars are set up again for the connection state.
    platform::sendMessage(id(), wm::WM_CHANGESTATE, m_bConnected ? 1 : 0);
    applyBarSet();
    if (QAction *item = action(cmd::kFullScreen))
        item->setChecked(false);
    RepaintBackground(false);
    ShowFloatingMenuBar(false);
}

// The view fills the screen and its font follows, so the session keeps its columns and rows.
void CMainFrame::StripViewStyles()
{
    if (!m_terminalView || m_fontBeforeFullScreen)
        return;
    m_fontBeforeFullScreen = m_terminalView->renderer().GetLogFont();
    m_background->setFill(true);
    m_terminalView->ApplyFont(*m_fontBeforeFullScreen, true);
}

void CMainFrame::RestoreViewStyles()
{
    if (!m_terminalView || !m_fontBeforeFullScreen)
        return;
    m_background->setFill(false);
    m_terminalView->ApplyFont(*m_fontBeforeFullScreen, false);
    m_fontBeforeFullScreen.reset();
    // The profile's own font and fit, when the view has a profile.
    m_terminalView->OnProfileChange(7);
}

void CMainFrame::EnterFullScreen()
{
    const CSettingsModel &m = m_app.m_model;
    EnterFullScreen(!m.m_bFullScrHideMenu, m.m_bFullScrToolBar, m.m_bFullScrStatusBar);
}

void CMainFrame::OnFullScreen()
{
    QWidget *focused = focusWidget();
    if (m_bFullScreenOn)
        ExitFullScreen();
    else
        EnterFullScreen();
    if (focused)
        focused->setFocus();
}

void CMainFrame::FollowWindowState()
{
    const Qt::WindowStates state = windowState();
    const Qt::WindowStates before = std::exchange(m_shownState, state);
    // Without a connection a maximise or a restore starts the terminal's screen afresh, and
    // says that the session ended when one ran in this window.
    constexpr Qt::WindowStates kSized = Qt::WindowMaximized | Qt::WindowMinimized;
    if (!m_bConnected && m_terminalView && !(state & Qt::WindowMinimized) && ((state ^ before) & kSized) &&
        !((state | before) & Qt::WindowFullScreen))
        m_terminalView->ResetScreen(m_bSessionEnded ? ids::kSessionEnded : 0);
    // A minimised full screen is still full screen; the frame's own changes are already known.
    if (state & Qt::WindowMinimized || bool(state & Qt::WindowFullScreen) == m_bFullScreenOn)
        return;
    if (m_bFullScreenOn)
        ExitFullScreen(); // its bars, font and placement come back as after the command
    else
        EnterFullScreen();
}

QRect CMainFrame::GetFramePlacement() const { return m_bFullScreenOn ? m_normalPlacement : normalGeometry(); }

void CMainFrame::FitToView()
{
    // The frame takes the work area around the view (its font stays as the profile gives it).
    if (!m_bFullScreenOn)
        showMaximized();
    RecalcLayout();
}

} // namespace app::ui
