// The version the work station reports to the host, which the user may set under the "Version"
// option when connecting through the connect dialog.
#include "app/frame/COrvexwsApp.h"

#include "app/frame/CMainFrame.h"
#include "shell/QWSMessageBox.h"
#include "shell/ui/CVersionInput.h"

#include <cstdio>

namespace app::ui {

uint16_t COrvexwsApp::GetQWSVersion(bool ask)
{
    if (!ask || !IsOptionOn(opt::kVersion))
        return m_version.GetQWSVersion(*this);
    CVersionInput dialog(m_version.GetQWSVersion(*this), m_version.GetQWSCompatVersion(), m_frame.get());
    if (dialog.DoModal() != IDOK)
        return m_version.GetQWSVersion(*this);
    bool keepAbove = false;
    if (dialog.version() > CVersionChoice::kVersion) {
        char question[64];
        std::snprintf(question, sizeof question, "Assuming maximum QWS Version %u.%02u ?",
                      unsigned(CVersionChoice::kVersion / 100), unsigned(CVersionChoice::kVersion % 100));
        keepAbove = QWSMessageBox(question, msgbox::kYesNo | msgbox::kIconQuestion) == msgbox::kIdNo;
    }
    m_version.Store(dialog.version(), dialog.compat(), keepAbove);
    return m_version.GetQWSVersion(*this);
}

} // namespace app::ui
