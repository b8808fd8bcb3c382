// Building the form's window from its records.
#include "designer/ui/DesignSurface.h"

#include <QPainter>
#include <QPalette>

#include "designer/SurfaceGeometry.h"
#include "designer/ui/ControlWidgets.h"
#include "designer/ui/QtFormFontMetrics.h"

namespace designer::ui {

namespace {

constexpr int kHandle = 5;        // side of a sizing handle
constexpr int kFrameOutset = 3;   // the handles' frame lies this far outside the control
constexpr int kBorder = 3;        // the form window's border around caption and client

QRect pixelRect(const FormEditState &s, const Rect &r)
{
    const Rect px = s.ToPixels(r);
    return QRect(px.left, px.top, px.right - px.left, px.bottom - px.top);
}

void drawHandles(QPainter &p, const QRect &control, bool handles)
{
    const QRect frame = control.adjusted(-kFrameOutset, -kFrameOutset, kFrameOutset - 1, kFrameOutset - 1);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    if (!handles)
        return;
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    const int xs[] = {frame.left(), frame.center().x() - kHandle / 2, frame.right() - kHandle + 1};
    const int ys[] = {frame.top(), frame.center().y() - kHandle / 2, frame.bottom() - kHandle + 1};
    for (int x : xs)
        for (int y : ys)
            if (x != xs[1] || y != ys[1])
                p.drawRect(x, y, kHandle - 1, kHandle - 1);
}

} // namespace

SelectionOverlay::SelectionOverlay(QWidget *client) : QWidget(client)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void SelectionOverlay::paintEvent(QPaintEvent *)
{
    if (!m_state)
        return;
    QPainter p(this);
    const bool single = m_state->form.SelectedCount() == 1;
    for (const ControlRec &c : m_state->form.controls)
        if (c.selected())
            drawHandles(p, pixelRect(*m_state, c.rect), single && IsSizable(c.type));
    if (m_state->form.form.selected())
        drawHandles(p, rect().adjusted(kFrameOutset, kFrameOutset, -kFrameOutset, -kFrameOutset), true);
}

DesignSurface::DesignSurface(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark)); // the workspace colour
    setPalette(pal);
}

QWidget *DesignSurface::controlWidget(const std::string &name) const
{
    return m_client ? m_client->findChild<QWidget *>(QString::fromStdString(name), Qt::FindDirectChildrenOnly)
                    : nullptr;
}

void DesignSurface::ShowForm(const FormEditState *state)
{
    delete m_window;
    m_state = state;
    if (!state) {
        setMinimumSize(0, 0);
        return;
    }
    const QFont font = state->fontMeasured ? QtFormFontMetrics::FormFont(state->faceName, state->fontHeight).value()
                                           : QtFormFontMetrics::SystemFont();
    const ControlRec &form = state->form.form;
    const QRect client = pixelRect(*state, form.rect);

    m_window = new QFrame(this);
    m_window->setObjectName(QString::fromStdString(form.name));
    m_window->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    m_window->setAutoFillBackground(true);
    m_caption = new QLabel(QString::fromStdString(form.text), m_window);
    m_caption->setAutoFillBackground(true);
    QPalette captionColours = m_caption->palette();
    captionColours.setColor(QPalette::Window, captionColours.color(QPalette::Highlight));
    captionColours.setColor(QPalette::WindowText, captionColours.color(QPalette::HighlightedText));
    m_caption->setPalette(captionColours);
    const int captionHeight = m_caption->sizeHint().height() + 4;
    m_caption->setGeometry(kBorder, kBorder, client.width(), captionHeight);
    m_client = new QWidget(m_window);
    m_client->setObjectName(QStringLiteral("formClient"));
    m_client->setFont(font);
    m_client->setGeometry(kBorder, kBorder + captionHeight, client.width(), client.height());
    m_window->setGeometry(client.left(), client.top(), client.width() + 2 * kBorder,
                          client.height() + captionHeight + 2 * kBorder);
    for (const ControlRec &c : state->form.controls)
        if (QWidget *w = CreateControlWidget(c, m_client)) {
            w->setFont(font);
            // A combo box's rectangle holds its open list; the surface shows it closed.
            Rect shown = c.rect;
            shown.bottom -= ExtraHeight(c);
            w->setGeometry(pixelRect(*state, shown));
            w->setVisible(c.type != kCodeMenu && c.type != kCodeImageList);
        }
    m_overlay = new SelectionOverlay(m_client);
    m_overlay->SetState(state);
    m_overlay->setGeometry(m_client->rect());
    m_overlay->raise();
    m_window->show();
    setMinimumSize(m_window->geometry().right() + 20, m_window->geometry().bottom() + 20);
}

} // namespace designer::ui
