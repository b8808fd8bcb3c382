/*
 * Passes the RWM executor's requests on to the view's window registry, its output window and the
 * ViewHost. Window calls go through m_view.windows(), and their results come back unchanged apart
 * from the parsing and null checks made here. Sending, link data, tracing and the own address come
 * from m_host, while the two delays go straight to the session layer. The class keeps no state of
 * its own beyond the two references and the executor it owns, so the view and the host must
 * outlive it.
 */
#include "terminal/ui/ViewRwm.h"

#include <cstring>

#include "session/SessionShell.h"
#include "terminal/ui/COrvexwsView.h"
#include "terminal/ui/ViewClock.h"

namespace terminal::ui {

ViewRwm::ViewRwm(COrvexwsView &view, ViewHost &host) : m_view(view), m_host(host) {}

bool ViewRwm::EmulationSend(std::span<const uint8_t> bytes)
{
    // Success means that the whole span was taken: a short count or a negative result both give
    // false.
    return m_host.emulationSend(bytes, 0) == long(bytes.size());
}

RwmLink ViewRwm::link() const { return RwmLinkOfLine(m_host.serialLine(), m_host.serialFlowControl()); }

uint64_t ViewRwm::tickMs() const { return nowMs(); }

void ViewRwm::SleepMs(uint32_t ms) { session::MMDelay(ms, false); }

void ViewRwm::DelayPumping(uint32_t ms) { session::MMDelay(ms, true); }

void ViewRwm::Trace(std::string_view text) { m_host.trace(text); }

int32_t ViewRwm::OpenChild(std::span<const uint8_t, 16> params)
{
    const std::optional<OpenParams> open = OpenParams::FromBytes(params);
    // Sixteen bytes that do not parse as open parameters give -1, and the registry is not asked.
    return open ? m_view.windows().OpenChild(*open) : -1;
}

void ViewRwm::KillChildren() { m_view.windows().KillChildren(false); }

int ViewRwm::SelectChild(int32_t window, int mode) { return m_view.windows().SelectChild(window, mode != 0); }

int ViewRwm::ShowChildUpdated(int32_t window, int mode)
{
    return m_view.windows().ShowChildUpdated(window, mode != 0);
}

int ViewRwm::RefreshWnd(int32_t window) { return m_view.windows().RefreshWnd(window); }

int ViewRwm::MoveChild(int32_t window, int col, int row) { return m_view.windows().MoveChild(window, col, row); }

int ViewRwm::HideChild(int32_t window) { return m_view.windows().HideChild(window); }

bool ViewRwm::IsRegistered(int32_t window) const
{
    return m_view.windows().FindChild(window, WindowRegistry::FindMode::Quiet) != nullptr;
}

std::optional<RwmScreen> ViewRwm::OutputScreen() const
{
    const CWSWnd &out = m_view.outputWindow();
    const CWSWnd::Size size = out.GetScreenSize();
    const CWSWnd::Pos at = out.GetCursorPos();
    return RwmScreen{size.cols, size.rows, int32_t(out.windowNumber()), at.col, at.row};
}

uint8_t ViewRwm::ownAddressFirstByte() const
{
    // The address is kept as it travels: its first byte in memory is the first of the four.
    const uint32_t address = m_host.ownAddress();
    uint8_t first = 0;
    std::memcpy(&first, &address, 1);
    return first;
}

void ViewRwm::DisconnectSession()
{
    if (m_view.frame())
        m_view.frame()->postHostDisconnect();
}

} // namespace terminal::ui
