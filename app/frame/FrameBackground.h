// The main frame's client area: it holds the terminal view at the view's own size, centred in
// the space the bars leave, and paints the band around it (with the view frame's rings when
// the bar set asks for them). A view without a size of its own is fitted: it fills the area.
#pragma once

#include "app/frame/FrameLayout.h"

#include <QWidget>

#include <functional>

namespace app::ui {

class FrameBackground : public QWidget {
public:
    // viewPixels: the view's screen size in pixels; none, or an empty size, makes the view fill
    // the area.
    FrameBackground(QWidget *view, std::function<QSize()> viewPixels, QWidget *parent = nullptr);

    QWidget *view() const { return m_view; }
    bool fitted() const { return m_fill || !m_viewPixels || m_viewPixels().isEmpty(); }
    // The view fills the area whatever its own size (full screen fits its font to it).
    void setFill(bool on);
    ViewInsets insets() const;
    QRect viewRect() const;
    // How much larger the area must grow to hold the whole view (nothing while it is fitted).
    QSize missingRoom() const;

    void setViewFrame(bool on);
    bool viewFrame() const { return m_viewFrame; }
    void setConnected(bool connected);

    // Places the view again (the area, the view's size or the bars changed).
    void Relayout();
    // The cursor's cell in the view's pixels, which a view larger than the area keeps in sight.
    void setCursorCell(std::function<QRect()> cursorCell) { m_cursorCell = std::move(cursorCell); }
    // The cursor moved: a view larger than the area moves with it.
    void FollowCursor();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_view;
    std::function<QSize()> m_viewPixels;
    std::function<QRect()> m_cursorCell;
    bool m_viewFrame = false;
    bool m_connected = false;
    bool m_inLayout = false;
    bool m_fill = false;
};

} // namespace app::ui
