// A window with the small caption: the caption (and the frame its style gives) drawn by the
// window itself, the menu box that opens the small system menu (a double click closes the
// window), minimise and maximise buttons tracked while the mouse button is held, the caption
// that moves the window, and Alt+Space for the menu.
#pragma once

#include "app/ui/SmallCaption.h"
#include "app/ui/SmallCaptionPaint.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class QMenu;

namespace app::ui {

class CSmallCaptionWnd : public QWidget {
public:
    // The system menu's commands.
    static constexpr int kScSize = 0xF000, kScMove = 0xF010, kScMinimize = 0xF020, kScMaximize = 0xF030,
                         kScClose = 0xF060, kScRestore = 0xF120;

    // style: the caption bits (vertical or horizontal) with the menu box, buttons and frame.
    explicit CSmallCaptionWnd(uint32_t style, QWidget *parent = nullptr);
    ~CSmallCaptionWnd() override;

    uint32_t captionStyle() const { return m_style; }
    int GetSmallCaptionSize() const { return m_thickness; }
    // A new caption thickness; the content's room follows.
    void SetSmallCaptionSize(int thickness);
    // Whether the caption shows the active colours.
    void setCaptionActive(bool active);
    bool isMaximizedInCaption() const { return m_maximized; }
    bool isMinimizedInCaption() const { return m_minimized; }

    // Opens the small system menu at the client area's corner; false without a menu box.
    bool ShowSmallSysMenu();
    QMenu *systemMenu() const { return m_menu; }
    // What a system-menu command or a button does; the owner may take the commands itself.
    std::function<void(int command)> onSystemCommand;
    void SystemCommand(int command);

protected:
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
};

} // namespace app::ui
