// The small-caption window; see CSmallCaptionWnd.h. The window's own rectangle is its
// "window rectangle": the caption and the frame lie inside it, the content within the margins.
#include "terminal/ui/CSmallCaptionWnd.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace terminal::ui {

using namespace smallcaption;

// Paints a thin caption and frame around one client widget and does the window work behind them.
// The style, caption thickness and metrics go to shared geometry helpers, so painting, hit testing
// and margins agree on where each part lies. Presses on the caption, menu choices and Alt+Space
// lead to SystemCommand, which changes this widget's geometry, or passes the command to the
// top-level window when m_actsOnFrame is set. SetClient must run before fitClient, which reads the
// client's size.
CSmallCaptionWnd::CSmallCaptionWnd(uint32_t style, QWidget *parent)
    : QWidget(parent), m_style(style & ~kDialogFrame), m_thickness(CaptionThickness(m_metrics)), m_menu(new QMenu(this))
{
    // The system draws no caption of its own: the window is frameless and paints one.
    if (!parent)
        setWindowFlag(Qt::FramelessWindowHint);
    // Moves must arrive with no button down too: mouseMoveEvent clears m_menuJustShown once the
    // pointer leaves the menu box.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    struct Item {
        const char *text;
        int command;
    };
    for (const Item &item : {Item{"&Restore", kScRestore}, {"&Move", kScMove}, {"&Size", kScSize},
                             {"Mi&nimize", kScMinimize}, {"Ma&ximize", kScMaximize}, {nullptr, 0},
                             {"&Close", kScClose}}) {
        if (!item.text) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(item.text);
        action->setData(item.command);
        // A chosen command comes back to the window as a system command, after the menu.
        QObject::connect(action, &QAction::triggered, this, [this, command = item.command] {
            // With the window as the context object, a command still queued when the window is
            // destroyed is dropped.
            QMetaObject::invokeMethod(this, [this, command] { SystemCommand(command); }, Qt::QueuedConnection);
        });
    }
    updateMargins();
}

CSmallCaptionWnd::~CSmallCaptionWnd() = default;

// Reserves room for the caption on one side, the left when vertical and the top when horizontal;
// vertical wins if both bits are set. With a frame of 3 and a thickness of 18, a vertical caption
// gives margins 21, 3, 3, 3 and a horizontal one 3, 21, 3, 3. SystemCommand calls it again on
// restore to bring back the minimum size that minimising removed.
void CSmallCaptionWnd::updateMargins()
{
    const int f = FrameThickness(m_style, m_metrics);
    const bool vertical = m_style & kVertical, horizontal = !vertical && (m_style & kHorizontal);
    setContentsMargins(f + (vertical ? m_thickness : 0), f + (horizontal ? m_thickness : 0), f, f);
    if (const auto least = MinimumTrackSize(m_style, m_thickness, m_metrics))
        setMinimumSize(*least);
}

// The client must not be null. It is placed inside the margins already set, and the window then
// takes its size from the client, not the other way round.
void CSmallCaptionWnd::SetClient(QWidget *client)
{
    m_client = client;
    client->setParent(this);
    client->move(contentsRect().topLeft());
    client->installEventFilter(this);
    // The keys go to the client; Alt+Space still opens the menu (see eventFilter).
    setFocusProxy(client);
    fitClient();
    // Setting a new parent hides a widget, so the client has to be shown again.
    client->show();
}

void CSmallCaptionWnd::fitClient()
{
    resize(SmallCaptionAdjustRect(QRect(QPoint(), m_client->size()), m_style, m_thickness, m_metrics).size());
}

// Resize events are watched but still passed on, while the menu key is consumed here and does not
// reach the client. While minimised the window is not refitted, or a client resize would open it
// up again.
bool CSmallCaptionWnd::eventFilter(QObject *watched, QEvent *event)
{
    // The window keeps its caption and frame around the client's new size.
    if (watched == m_client && event->type() == QEvent::Resize && !minimized())
        fitClient();
    if (watched == m_client && event->type() == QEvent::KeyPress && isMenuKey(*static_cast<QKeyEvent *>(event))) {
        ShowSmallSysMenu();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// When commands act on the frame, the top-level window holds the state, so it is asked directly
// and the local flags are not used.
bool CSmallCaptionWnd::maximized() const { return m_actsOnFrame ? window()->isMaximized() : m_maximized; }
bool CSmallCaptionWnd::minimized() const { return m_actsOnFrame ? window()->isMinimized() : m_minimized; }

void CSmallCaptionWnd::setCaptionActive(bool active)
{
    m_active = active;
    update();
}

CaptionLook CSmallCaptionWnd::look() const
{
    CaptionLook look;
    look.style = m_style;
    look.thickness = m_thickness;
    look.title = windowTitle();
    look.active = m_active;
    look.maximized = maximized();
    look.colours = SystemCaptionColours();
    return look;
}

Hit CSmallCaptionWnd::hitAt(const QPoint &point) const
{
    return HitTest(rect(), m_style, m_thickness, m_metrics, point);
}

// Empty when no button is held, so callers also use it as the test for a press in progress.
std::optional<QRect> CSmallCaptionWnd::trackedRect() const
{
    if (m_tracking == Hit::MinButton)
        return GetSmallMinButtonRect(rect(), m_style, m_thickness, m_metrics);
    if (m_tracking == Hit::MaxButton)
        return GetSmallMaxButtonRect(rect(), m_style, m_thickness, m_metrics);
    return std::nullopt;
}

void CSmallCaptionWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const CaptionLook l = look();
    const int f = FrameThickness(m_style, m_metrics);
    if (f > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(l.colours.frame);
        const QRect outer = rect();
        painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), f), l.colours.frame);
        // QRect::bottom() is the last row inside, hence the + 1: with a height of 100 and a frame
        // of 3, the strip starts at 97 and covers rows 97 to 99.
        painter.fillRect(QRect(outer.left(), outer.bottom() - f + 1, outer.width(), f), l.colours.frame);
        painter.fillRect(QRect(outer.left(), outer.top(), f, outer.height()), l.colours.frame);
        painter.fillRect(QRect(outer.right() - f + 1, outer.top(), f, outer.height()), l.colours.frame);
    }
    const auto caption = GetSmallCaptionRect(rect(), m_style, m_thickness, m_metrics);
    if (!caption)
        return;
    DrawSmallCaption(painter, *caption, l);
    // The pressed button is painted over the finished caption, and goes back to normal when the
    // pointer slides off it with the mouse button still down.
    if (const auto held = trackedRect(); held && m_trackInside && !windowTitle().isEmpty())
        DrawSmallButton(painter, *held, l, m_tracking == Hit::MaxButton, true);
    if (m_menu->isVisible() && !windowTitle().isEmpty())
        if (const auto box = GetSmallSysMenuRect(rect(), m_style, m_thickness, m_metrics))
            DrawSmallSysMenuBox(painter, *box, l, true);
}

void CSmallCaptionWnd::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    switch (hitAt(at)) {
    case Hit::SysMenu:
        // Presses on the menu box alternate: one that shows the menu sets the flag, and the next
        // clears it without showing the menu again.
        if (!m_menuJustShown)
            m_menuJustShown = ShowSmallSysMenu();
        else
            m_menuJustShown = false;
        return;
    case Hit::MinButton:
    case Hit::MaxButton:
        // The button stays pressed while the pointer is on it; Qt keeps the mouse for us.
        m_tracking = hitAt(at);
        m_trackInside = true;
        update();
        return;
    case Hit::Caption:
        // For a move done here, the offset from the window's position to the pointer is kept.
        // Pressed at 110,205 with the window at 100,200 it is 10,5, so a pointer at 150,225 later
        // puts the window at 140,220.
        if (m_actsOnFrame && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
        else
            m_dragFrom = event->globalPosition().toPoint() - pos();
        return;
    case Hit::Nowhere:
        QWidget::mousePressEvent(event);
        return;
    }
}

void CSmallCaptionWnd::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (hitAt(at) != Hit::SysMenu)
        m_menuJustShown = false;
    if (const auto held = trackedRect()) {
        const bool inside = held->contains(at);
        if (inside != m_trackInside) {
            m_trackInside = inside;
            update();
        }
        // A held button keeps the move to itself, so it cannot also drag the window.
        return;
    }
    if (m_dragFrom && (event->buttons() & Qt::LeftButton) && !maximized())
        move(event->globalPosition().toPoint() - *m_dragFrom);
}

void CSmallCaptionWnd::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragFrom.reset();
    // The rectangle is taken before m_tracking is cleared, since trackedRect depends on it.
    // Releasing outside the button ends the press without a command.
    const auto held = trackedRect();
    if (!held || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool over = held->contains(event->position().toPoint());
    const Hit button = m_tracking;
    m_tracking = Hit::Nowhere;
    m_trackInside = false;
    update();
    if (!over)
        return;
    if (button == Hit::MinButton)
        SystemCommand(kScMinimize);
    else
        SystemCommand(maximized() ? kScRestore : kScMaximize);
}

void CSmallCaptionWnd::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && hitAt(event->position().toPoint()) == Hit::SysMenu) {
        SystemCommand(kScClose);
        return;
    }
    // Qt's default handler treats a double click as another press, so a quick second click on a
    // button or the caption still goes through mousePressEvent.
    QWidget::mouseDoubleClickEvent(event);
}

bool CSmallCaptionWnd::isMenuKey(const QKeyEvent &event) const
{
    return event.key() == Qt::Key_Space && (event.modifiers() & Qt::AltModifier) && (m_style & (kVertical | kHorizontal));
}

void CSmallCaptionWnd::keyPressEvent(QKeyEvent *event)
{
    if (isMenuKey(*event)) {
        ShowSmallSysMenu();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returns false when the style has no system menu. popup does not wait for a choice, so true means
// the menu was opened, not that a command ran.
bool CSmallCaptionWnd::ShowSmallSysMenu()
{
    if (!(m_style & kSysMenu))
        return false;
    const SysMenuStates states = UpdateSmallSysMenu(m_style, minimized(), maximized());
    for (QAction *action : m_menu->actions()) {
        switch (action->data().toInt()) {
        case kScMove: action->setEnabled(states.move); break;
        case kScSize: action->setEnabled(states.size); break;
        case kScMinimize: action->setEnabled(states.minimize); break;
        case kScMaximize: action->setEnabled(states.maximize); break;
        case kScRestore: action->setEnabled(states.restore); break;
        default: break;
        }
    }
    // At the client area's corner, one pixel into the caption.
    const QMargins margins = contentsMargins();
    QPoint corner(margins.left(), margins.top());
    if (m_style & kVertical)
        corner.rx() -= 1;
    else
        corner.ry() -= 1;
    // Repaints once the menu goes, so its box is no longer drawn pressed. The connection serves
    // one showing and is made anew for the next.
    QObject::connect(m_menu, &QMenu::aboutToHide, this, [this] { update(); }, Qt::SingleShotConnection);
    m_menu->popup(mapToGlobal(corner));
    update();
    return true;
}

void CSmallCaptionWnd::SystemCommand(int command)
{
    if (m_actsOnFrame) {
        frameCommand(command);
        return;
    }
    // Maximising fills the parent's area, or the screen's available area for a window without a
    // parent.
    const QRect room = parentWidget() ? parentWidget()->rect()
                                      : (screen() ? screen()->availableGeometry() : QRect(0, 0, 800, 600));
    switch (command) {
    case kScClose: close(); break;
    case kScMaximize:
        // The geometry is saved only from the normal state, so going from maximised to minimised
        // and then restoring still returns to the original place and size.
        if (!m_maximized && !m_minimized)
            m_normalGeometry = geometry();
        m_maximized = true;
        m_minimized = false;
        setGeometry(room);
        break;
    case kScMinimize: {
        if (!m_maximized && !m_minimized)
            m_normalGeometry = geometry();
        m_minimized = true;
        m_maximized = false;
        // Minimised, only the caption stays.
        const int across = m_thickness + 2 * FrameThickness(m_style, m_metrics);
        // The minimum set by updateMargins would otherwise stop the window shrinking to its
        // caption. With a thickness of 18 and a frame of 3, it becomes 24 pixels across.
        setMinimumSize(0, 0);
        if (m_style & kVertical)
            setGeometry(QRect(m_normalGeometry.topLeft(), QSize(across, m_normalGeometry.height())));
        else
            setGeometry(QRect(m_normalGeometry.topLeft(), QSize(m_normalGeometry.width(), across)));
        break;
    }
    case kScRestore:
        if (m_maximized || m_minimized) {
            m_maximized = m_minimized = false;
            // The minimum size comes back before the saved geometry is applied.
            updateMargins();
            setGeometry(m_normalGeometry);
        }
        break;
    default: break;
    }
    update();
}

void CSmallCaptionWnd::frameCommand(int command)
{
    QWidget *frame = window();
    // The handle is null until the native window exists, so moving and sizing, which the window
    // system carries out, are skipped without it.
    QWindow *handle = frame->windowHandle();
    switch (command) {
    case kScClose: frame->close(); break;
    case kScMinimize: frame->showMinimized(); break;
    case kScMaximize: frame->showMaximized(); break;
    case kScRestore: frame->showNormal(); break;
    case kScMove:
        if (handle)
            handle->startSystemMove();
        break;
    case kScSize:
        if (handle)
            handle->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
        break;
    default: break;
    }
    update();
}

} // namespace terminal::ui
