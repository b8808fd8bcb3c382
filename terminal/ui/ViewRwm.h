// The RWM link on the terminal view: the executor's host over the view's window registry,
// its output window and the session's send path. The view hands it every WM_CMD frame.
#pragma once

#include "terminal/CRwmp.h"

namespace terminal::ui {

class COrvexwsView;
class ViewHost;

class ViewRwm : public RwmpHost {
public:
    ViewRwm(COrvexwsView &view, ViewHost &host);
    CRwmp &rwmp() { return m_rwmp; }

    bool EmulationSend(std::span<const uint8_t> bytes) override;
    RwmLink link() const override;
    uint64_t tickMs() const override;
    void SleepMs(uint32_t ms) override;
    void DelayPumping(uint32_t ms) override;
    void Trace(std::string_view text) override;
    int32_t OpenChild(std::span<const uint8_t, 16> params) override;
    void KillChildren() override;
    int SelectChild(int32_t window, int mode) override;
    int ShowChildUpdated(int32_t window, int mode) override;
    int RefreshWnd(int32_t window) override;
    int MoveChild(int32_t window, int col, int row) override;
    int HideChild(int32_t window) override;
    bool IsRegistered(int32_t window) const override;
    std::optional<RwmScreen> OutputScreen() const override;
    uint8_t ownAddressFirstByte() const override;
    void DisconnectSession() override;

private:
    COrvexwsView &m_view;
    ViewHost &m_host;
    CRwmp m_rwmp{*this};
};

} // namespace terminal::ui
