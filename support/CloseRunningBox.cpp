// The wait box of CloseAnyRunning; see CloseRunningBox.h.
#include "support/CloseRunningBox.h"

#include "support/CMsgDlg.h"
#include "support/CallerWindow.h"
#include "support/SupportStrings.h"

namespace {

constexpr unsigned kTemplate = 158;

} // namespace

CloseRunningBox::CloseRunningBox(const std::string &app)
{
    if (!support::CanShowWindows())
        return;
    const std::string title = support::strings::text(support::strings::kInstallerTitle);
    const std::string line = support::strings::text(support::strings::kCloseRunning, {app, app});
    const char *texts[] = {line.c_str(), nullptr};
    CMsgDlg::SetDLL_Resources(true);
    m_box = new CMsgDlg(kTemplate, title.c_str(), texts, true, true, 0, &m_cancel, nullptr, nullptr, nullptr, true,
                        false, 0, 0);
    CMsgDlg::SetDLL_Resources(false);
    m_box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_box->show();
}

CloseRunningBox::~CloseRunningBox()
{
    delete m_box;
}

bool CloseRunningBox::continued() const
{
    return m_box && m_box->m_bContinued;
}
