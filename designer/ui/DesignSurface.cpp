// Building the form's window from its records.
#include "designer/ui/DesignSurface.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include "designer/SurfaceGeometry.h"
#include "designer/ui/ControlWidgets.h"
#include "designer/ui/QtFormFontMetrics.h"

namespace designer::ui {

namespace {

constexpr int kHandle = 6;        // side of a sizing handle
constexpr int kBorder = 3;        // the form window's border around caption and client

QRect pixelRect(const FormEditState &s, const Rect &r)
{
    const Rect px = s.ToPixels(r);
    return QRect(px.left, px.top, px.right - px.left, px.bottom - px.top);
}

// The eight handles on the frame around an item; primary ones (the current item's) filled.
// They are in the colour scheme's selection colour on the windows' background, so a change of
// the scheme shows at once and a dark scheme does not hide them.
void drawHandles(QPainter &p, const QPalette &colours, const QRect &frame, bool primary)
{
    const int w = frame.width(), h = frame.height();
    const int midX = (w + 1) / 2 - kHandle / 2, midY = (h + 1) / 2 - kHandle / 2;
    const QPoint at[] = {{0, 0}, {midX, 0}, {w - kHandle, 0}, {w - kHandle, midY},
                         {w - kHandle, h - kHandle}, {midX, h - kHandle}, {0, h - kHandle}, {0, midY}};
    const QColor edge = colours.color(QPalette::Highlight);
    p.setPen(edge);
    p.setBrush(primary ? edge : colours.color(QPalette::Base));
    for (const QPoint &o : at)
        p.drawRect(QRect(frame.topLeft() + o, QSize(kHandle - 1, kHandle - 1)));
}

void drawDottedFrame(QPainter &p, const QRect &r)
{
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// The form's client area: the controls' parent, with the grid's dots in cell mode.
class FormClient : public QWidget {
public:
    FormClient(QWidget *parent, const FormEditState &state, const LayoutSettings &grid)
        : QWidget(parent), m_state(state), m_grid(grid)
    {
        setObjectName(QStringLiteral("formClient"));
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_grid.gridX <= 1 && m_grid.gridY <= 1)
            return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::Dark));
        const Rect form = m_state.form.form.rect;
        for (int y = 0; y < form.bottom - form.top; y += m_grid.gridY)
            for (int x = 0; x < form.right - form.left; x += m_grid.gridX) {
                const Rect px = m_state.ToPixels({x, y, x, y});
                p.drawPoint(px.left, px.top);
            }
    }

private:
    const FormEditState &m_state;
    LayoutSettings m_grid;
};

} // namespace

constexpr int kFrameOutset = DesignSurface::kFrameOutset;

SelectionOverlay::SelectionOverlay(DesignSurface &surface) : QWidget(&surface), m_surface(surface)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void SelectionOverlay::paintEvent(QPaintEvent *)
{
    const FormEditState *state = m_surface.shownForm();
    if (!state)
        return;
    QPainter p(this);
    const DesignForm &f = state->form;
    const bool handles = f.SelectedCount() == 1;
    // Controls and their handles show only inside the form's client area.
    const QRect client = m_surface.SurfaceRectOf(f.form);
    p.setClipRect(client);
    for (const ControlRec &c : f.controls)
        if (c.selected()) {
            const QRect frame = m_surface.SurfaceRectOf(c).adjusted(-kFrameOutset, -kFrameOutset, kFrameOutset, kFrameOutset);
            if (handles && IsSizable(c.type))
                drawHandles(p, palette(), frame, true);
            else if (handles)
                drawDottedFrame(p, frame);
            else
                drawHandles(p, palette(), frame, c.name == f.current);
        }
    if (f.form.selected())
        drawHandles(p, palette(), client, true);
    if (auto r = m_surface.band())
        drawDottedFrame(p, *r);
    if (auto r = m_surface.trackedRect()) {
        // The form itself moves and sizes beyond its client area.
        if (f.form.selected())
            p.setClipping(false);
        drawDottedFrame(p, *r);
    }
}

DesignSurface::DesignSurface(SurfaceActions &actions, QWidget *parent) : QWidget(parent), m_actions(actions)
{
    setFocusPolicy(Qt::ClickFocus);
    m_dragDelay.setSingleShot(true);
    m_dragDelay.setInterval(kDragDelayMs);
    connect(&m_dragDelay, &QTimer::timeout, this, [this] {
        if (m_mode == Mode::Waiting)
            StartDragging(m_press);
    });
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark)); // the workspace colour
    setPalette(pal);
}

QRect DesignSurface::SurfaceRectOf(const ControlRec &r) const
{
    if (!m_state || !m_client)
        return {};
    if (&r == &m_state->form.form)
        return QRect(m_client->mapTo(this, QPoint(0, 0)), m_client->size());
    return pixelRect(*m_state, r.rect).translated(ClientOrigin());
}

std::optional<QRect> DesignSurface::trackedRect() const
{
    if (!m_track || !m_state || !m_window)
        return std::nullopt;
    const QRect px = pixelRect(*m_state, *m_track);
    if (!m_formTracked)
        return px.translated(ClientOrigin());
    // The form's whole window: its frame and caption around the client.
    const QSize frame = m_window->size() - m_client->size();
    return QRect(px.topLeft(), px.size() + frame);
}

void DesignSurface::ShowForm(FormEditState *state)
{
    if (state != m_state)
        CancelDrag();
    // The old window may be the one whose event is being handled: it goes once that is done.
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
        m_window = nullptr;
        m_client = nullptr;
        m_caption = nullptr;
    }
    m_state = state;
    if (!state) {
        setMinimumSize(0, 0);
        if (m_overlay)
            m_overlay->update();
        return;
    }
    const QFont font = QtFormFontMetrics::ShownFont(*state);
    const ControlRec &form = state->form.form;
    const QRect client = pixelRect(*state, form.rect);

    m_window = new QFrame(this);
    m_window->setObjectName(QString::fromStdString(form.name));
    m_window->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    // A dialog's own colour, not the workspace's around it.
    QPalette formColours = m_window->palette();
    formColours.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    m_window->setPalette(formColours);
    m_window->setAutoFillBackground(true);
    m_caption = new QLabel(QString::fromStdString(form.text), m_window);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_caption->setAutoFillBackground(true);
    QPalette captionColours = m_caption->palette();
    captionColours.setColor(QPalette::Window, captionColours.color(QPalette::Highlight));
    captionColours.setColor(QPalette::WindowText, captionColours.color(QPalette::HighlightedText));
    m_caption->setPalette(captionColours);
    const int captionHeight = m_caption->sizeHint().height() + 4;
    m_caption->setGeometry(kBorder, kBorder, client.width(), captionHeight);
    m_client = new FormClient(m_window, *state, m_actions.Context().settings);
    m_client->setFont(font);
    m_client->setMouseTracking(true);
    m_client->installEventFilter(this);
    m_window->installEventFilter(this);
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
    if (!m_overlay)
        m_overlay = new SelectionOverlay(*this);
    m_window->show();
    setMinimumSize(m_window->geometry().right() + 20, m_window->geometry().bottom() + 20);
    m_overlay->setGeometry(rect());
    m_overlay->raise();
    m_overlay->show();
    m_overlay->update();
}

} // namespace designer::ui
