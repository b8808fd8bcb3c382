// Connection texts with the program's default port; see HostTarget.h.
#include "app/wiring/HostTarget.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "app/base/FrameSession.h"

#include "connection/ui/CSockDlg.h"

namespace app::ui {

bool ParseHostSpec(std::string_view text, CHostTarget &out, bool resolve)
{
    uint16_t port = 3299;
    if (COrvexwsApp *app = theApp()) {
        const CSettingsModel &model = app->m_model;
        port = model.m_bHostgateDefault ? model.m_wClassicPort : model.m_wNdwmPort;
        CMainFrame *frame = app->mainFrame();
        if (frame && frame->IsConnected() && frame->session())
            port = frame->session()->Port();
    }
    return ParseHostSpec(text, out, resolve, port, connection::ui::CSockDlg::Resolver());
}

} // namespace app::ui
