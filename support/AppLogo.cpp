// The start-up logo; see AppLogo.h.
#include "support/AppLogo.h"

#include "support/CAuxImgWnd.h"
#include "support/CallerWindow.h"
#include "support/FirstInstance.h"

#include <memory>

namespace {

// Main thread only; busy keeps App_Logo from re-entering itself from its own timer.
std::unique_ptr<CAuxImgWnd> g_logo;
bool g_busy = false;

void LogoTimerProc(CAuxImgWnd *window, unsigned timerId)
{
    if (timerId != 1 || window != g_logo.get())
        return;
    window->KillTimer();
    // The timer's own signal is still running: the window goes once it has returned.
    g_logo.release()->deleteLater();
}

bool hasWindow(const CAuxImgWnd *logo)
{
    return logo && logo->isVisible();
}

} // namespace

CAuxImgWnd *App_Logo(std::string_view app, std::string_view jpegFile, unsigned ms, bool topmost)
{
    if (!support::CanShowWindows())
        return nullptr;
    if (!jpegFile.empty() && g_logo)
        g_logo.reset();
    if (g_busy)
        return nullptr;
    g_busy = true;
    if (!jpegFile.empty()) {
        if (IsFirstInstance(app, true, nullptr)) {
            if (!g_logo)
                g_logo = std::make_unique<CAuxImgWnd>(&LogoTimerProc);
            g_logo->Show_JPEG_Logo(jpegFile, topmost);
            if (ms && hasWindow(g_logo.get()))
                g_logo->StartTimer(ms);
        }
    } else {
        g_logo.reset();
    }
    g_busy = false;
    return g_logo.get();
}

void Set_LOGO_ZOrder(LogoZOrder marker)
{
    if (!support::CanShowWindows() || !hasWindow(g_logo.get()))
        return;
    const bool top = marker == LogoZOrder::TopMost;
    if (bool(g_logo->windowFlags() & Qt::WindowStaysOnTopHint) == top)
        return;
    g_logo->setWindowFlag(Qt::WindowStaysOnTopHint, top);
    g_logo->show(); // changing the flags hides a window
}

void Set_LOGO_ZOrder(QWidget *after)
{
    if (!support::CanShowWindows() || !hasWindow(g_logo.get()) || !after)
        return;
    g_logo->lower();
    after->raise();
}
