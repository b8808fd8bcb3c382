// A window with the small caption: the caption (and the frame its style gives) drawn by the
// window itself, the menu box that opens the small system menu (a double click closes the
// window), minimise and maximise buttons tracked while the mouse button is held, the caption
// that moves the window, and Alt+Space for the menu.
#pragma once

#include "terminal/ui/SmallCaption.h"
#include "terminal/ui/SmallCaptionPaint.h"

#include <QWidget>

#include <cstdint>

class QKeyEvent;
class QMenu;

namespace terminal::ui {

class CSmallCaptionWnd : public QWidget {
public:
    // The system menu's commands.
    static constexpr int kScSize = 0xF000, kScMove = 0xF010, kScMinimize = 0xF020, kScMaximize = 0xF030,
                         kScClose = 0xF060, kScRestore = 0xF120;

    // style: the caption bits (vertical or horizontal) with the menu box, buttons and frame.
    explicit CSmallCaptionWnd(uint32_t style, QWidget *parent = nullptr);
    ~CSmallCaptionWnd() override;

    // Whether the caption shows the active colours.
    void setCaptionActive(bool active);
    // The widget the window holds within its caption and frame; the window follows its size.
    void SetClient(QWidget *client);
    // The caption of a window that fills a frame of the desktop: its buttons, menu and drag
    // act on that frame.
    void ActOnFrame() { m_actsOnFrame = true; }

    // Opens the small system menu at the client area's corner; false without a menu box.
    bool ShowSmallSysMenu();
    // What a system-menu command or a button does.
    void SystemCommand(int command);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    smallcaption::Hit hitAt(const QPoint &point) const;
    std::optional<QRect> trackedRect() const;
    smallcaption::CaptionLook look() const;
    void updateMargins();
    // The window's size around its client.
    void fitClient();
    bool isMenuKey(const QKeyEvent &event) const;
    bool maximized() const;
    bool minimized() const;
    void frameCommand(int command);

    uint32_t m_style;
    smallcaption::FrameMetrics m_metrics;
    int m_thickness;
    bool m_active = false;
    bool m_maximized = false, m_minimized = false;
    QRect m_normalGeometry;
    // The menu was just opened by a click on the box: the next click there only closes it.
    bool m_menuJustShown = false;
    // The button held down, and whether the pointer is still on it.
    smallcaption::Hit m_tracking = smallcaption::Hit::Nowhere;
    bool m_trackInside = false;
    // Where a drag of the caption took hold of the window.
    std::optional<QPoint> m_dragFrom;
    QMenu *m_menu = nullptr;
    QWidget *m_client = nullptr;
    bool m_actsOnFrame = false;
};

} // namespace terminal::ui
