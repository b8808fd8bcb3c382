// The main frame's client area; see FrameBackground.h.
#include "app/frame/FrameBackground.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace app::ui {

FrameBackground::FrameBackground(QWidget *view, std::function<QSize()> viewPixels, QWidget *parent)
    : QWidget(parent), m_view(view), m_viewPixels(std::move(viewPixels))
{
    setObjectName("FrameBackground");
    m_view->setParent(this);
    // The view's own changes of size (a new font, another screen size) move it again.
    m_view->installEventFilter(this);
}

ViewInsets FrameBackground::insets() const
{
    return ComputeViewInsets(size(), m_viewPixels ? m_viewPixels() : QSize(), fitted());
}

QRect FrameBackground::viewRect() const
{
    return ViewRect(size(), m_viewPixels ? m_viewPixels() : QSize(), fitted(), m_cursorCell ? m_cursorCell() : QRect());
}

QSize FrameBackground::missingRoom() const
{
    if (fitted())
        return {0, 0};
    const QSize need = m_viewPixels() + QSize(2 * kViewEdge, 2 * kViewEdge);
    return (need - size()).expandedTo(QSize(0, 0));
}

void FrameBackground::setViewFrame(bool on)
{
    m_viewFrame = on;
    update();
}

void FrameBackground::setFill(bool on)
{
    m_fill = on;
    Relayout();
}

void FrameBackground::setConnected(bool connected)
{
    if (m_connected == connected)
        return;
    m_connected = connected;
    update();
}

void FrameBackground::Relayout()
{
    if (m_inLayout)
        return;
    m_inLayout = true;
    const QRect target = viewRect();
    if (m_view->geometry() != target)
        m_view->setGeometry(target);
    m_inLayout = false;
    update();
}

void FrameBackground::FollowCursor()
{
    if (m_inLayout || missingRoom() == QSize(0, 0))
        return;
    if (const QRect target = viewRect(); m_view->geometry() != target) {
        m_inLayout = true;
        m_view->setGeometry(target);
        m_inLayout = false;
        update();
    }
}

void FrameBackground::resizeEvent(QResizeEvent *) { Relayout(); }

bool FrameBackground::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize && !m_inLayout)
        Relayout();
    return QWidget::eventFilter(watched, event);
}

void FrameBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor band = palette().color(QPalette::Window);
    const QRect client = m_view->geometry();
    const BackgroundPlan plan = PlanBackground(client, size(), m_viewFrame && !fitted());
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath hole;
    hole.addRect(plan.hole);
    painter.fillPath(outside.subtracted(hole), band);
    if (!plan.rings)
        return;
    const QRect framed = plan.hole.adjusted(kViewFrameWidth, kViewFrameWidth, -kViewFrameWidth, -kViewFrameWidth);
    for (const Ring &ring : ViewFrameRings(framed, m_connected, band)) {
        QPainterPath outer;
        outer.addRect(ring.outer);
        QPainterPath inner;
        inner.addRect(ring.outer.adjusted(ring.width, ring.width, -ring.width, -ring.width));
        painter.fillPath(outer.subtracted(inner), ring.colour);
    }
}

} // namespace app::ui
