/*
 * Shows a film's frames in a child widget laid over a window. A frame given to the screen goes on
 * to the pane, which keeps it and asks for a repaint, so painting works from the last frame. The
 * pane fills the window and follows its size until a rectangle is set. Screen and pane may end in
 * either order.
 */
#include "print/media/ui/VideoPane.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace media::ui {

namespace {

class VideoPane final : public QWidget {
public:
    explicit VideoPane(QWidget &window) : QWidget(&window)
    {
        // Qt no longer clears the background, so paintEvent must cover the whole pane itself,
        // hence the black fill even without a picture.
        setAttribute(Qt::WA_OpaquePaintEvent);
        window.installEventFilter(this);
        place(std::nullopt);
        show();
    }

    void setFrame(const QImage &frame)
    {
        m_picture = frame;
        update();
    }

    void place(std::optional<QRect> rect)
    {
        m_placed = rect;
        setGeometry(rect.value_or(parentWidget()->rect()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_picture.isNull())
            return;
        // A 640x480 picture in an 800x400 pane is drawn at 533x400, with black at the left and
        // right.
        QRect target(QPoint(), m_picture.size().scaled(size(), Qt::KeepAspectRatio));
        target.moveCenter(rect().center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize && !m_placed)
            setGeometry(parentWidget()->rect());
        // False lets the window still handle the event itself.
        return false;
    }

private:
    QImage m_picture;
    std::optional<QRect> m_placed;
};

class PaneScreen final : public VideoScreen {
public:
    PaneScreen(QWidget &window, bool keepsLastPicture) : m_pane(new VideoPane(window)), m_keeps(keepsLastPicture) {}
    ~PaneScreen() override
    {
        // The pointer is null once the window has deleted the pane, and deleting null does
        // nothing.
        if (!m_keeps)
            delete m_pane.data();
    }
    PaneScreen(const PaneScreen &) = delete;
    PaneScreen &operator=(const PaneScreen &) = delete;

    void show(const QImage &frame) override
    {
        if (m_pane)
            m_pane->setFrame(frame);
    }
    void place(std::optional<QRect> rect) override
    {
        if (m_pane)
            m_pane->place(rect);
    }
    QRect rect() const override { return m_pane ? m_pane->geometry() : QRect(); }

private:
    QPointer<VideoPane> m_pane;
    bool m_keeps;
};

} // namespace

std::unique_ptr<VideoScreen> videoScreenIn(QWidget &window, bool keepsLastPicture)
{
    return std::make_unique<PaneScreen>(window, keepsLastPicture);
}

} // namespace media::ui
