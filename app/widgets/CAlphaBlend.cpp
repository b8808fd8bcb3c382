// See-through top-level windows; see CAlphaBlend.h.
#include "app/widgets/CAlphaBlend.h"

#include <QWidget>

namespace app::ui {

CAlphaBlend::CAlphaBlend(QWidget *window, int alpha)
{
    // Both results are dropped: a refused window leaves m_window null, and SetTransparent then
    // does nothing.
    SetWindow(window);
    SetAlpha(alpha);
}

bool CAlphaBlend::SetWindow(QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    m_window = window;
    return true;
}

bool CAlphaBlend::SetAlpha(int alpha)
{
    if (alpha < 0 || alpha > 255)
        return false;
    m_alpha = alpha;
    // Qt takes the opacity as 0.0 to 1.0, so an alpha of 51 becomes 0.2.
    if (m_transparent && m_window)
        m_window->setWindowOpacity(m_alpha / 255.0);
    return true;
}

void CAlphaBlend::SetTransparent(bool on)
{
    if (!m_window)
        return;
    m_window->setWindowOpacity(on ? m_alpha / 255.0 : 1.0);
    if (!on)
        m_window->update();
    m_transparent = on;
}

bool CAlphaBlend::SetTransparentWindow(QWidget *window, int alpha, bool on)
{
    // The window is set first, so a refused alpha still leaves the new window in place.
    if (!SetWindow(window) || !SetAlpha(alpha))
        return false;
    SetTransparent(on);
    return true;
}

} // namespace app::ui
