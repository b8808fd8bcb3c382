// A top-level window made see-through by a given alpha (0 clear, 255 opaque) and back.
#pragma once

class QWidget;

namespace app::ui {

class CAlphaBlend {
public:
    CAlphaBlend() = default;
    CAlphaBlend(QWidget *window, int alpha);
    virtual ~CAlphaBlend() = default;

    // False for no window or one that is not a top-level window.
    bool SetWindow(QWidget *window);
    // False for an alpha outside 0-255, which leaves the one set before; applied at once while
    // the window is see-through.
    bool SetAlpha(int alpha);
    void SetTransparent(bool on);
    bool SetTransparentWindow(QWidget *window, int alpha, bool on);
    int alpha() const { return m_alpha; }
    bool transparent() const { return m_transparent; }

private:
    int m_alpha = 0;
    QWidget *m_window = nullptr;
    bool m_transparent = false;
};

} // namespace app::ui
