// A host text window: a captioned window with its own renderer, into which text is written
// with the formatter's wrapping. It paints from a picture of what was written, so its text
// survives every repaint and a resize; closing it asks the view to remove it.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <string_view>

#include "terminal/ui/CFontMapper.h"

namespace terminal::ui {

class CWSWndEx : public QWidget, private FontMapperOwner {
public:
    // An empty rectangle takes the parent's client area (the main window's when none).
    CWSWndEx(const QRect &rect, QWidget *parent);
    ~CWSWndEx() override;

    // Writes text justified with wrapping, in green; 0 without a renderer.
    int WriteText(std::string_view text);
    const QImage &picture() const { return m_picture; }
    bool closing() const { return m_bClosing; }
    // Called when the user closed the window; the view removes and deletes it.
    void SetClosedHandler(std::function<void(CWSWndEx *)> handler) { m_onClosed = std::move(handler); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void OnFormatterNextRow() override;
    void OnFormatterEndRect() override {}
    void OnFormatterText(std::string_view) override {}
    void growPicture(QSize size);

    std::unique_ptr<CFontMapper> m_pMapper;
    QRect m_rcWnd;
    int m_xOut = 0, m_yOut = 0;
    bool m_bClosing = false;
    bool m_fontChosen = false;
    QImage m_picture; // what was written, kept for painting
    std::function<void(CWSWndEx *)> m_onClosed;
};

} // namespace terminal::ui
