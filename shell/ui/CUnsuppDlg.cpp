// The unsupported-version report; see CUnsuppDlg.h.
#include "shell/ui/CUnsuppDlg.h"

#include "shell/COptionWords.h"
#include "shell/ShellStrings.h"
#include "shell/ui/DialogHost.h"
#include "shell/ui/DialogStrings.h"
#include "shell/ui/VersionString.h"
#include "shell/ui/WebUpdateButton.h"

#include "platform/resources.h"

#include <QAbstractButton>

namespace app::ui {

// Composes a report from the texts and versions given at construction and shows it with a box that
// stops further reports. OnInitDialog runs the base's start first, then fills in ReportText and
// sets up the web update button, whose presses OnCommand passes on. The box's state is exchanged
// with the public m_bDontShow.
CUnsuppDlg::CUnsuppDlg(std::string text, std::string detail, bool dontShow, uint16_t requiredVersion,
                       uint16_t hostVersion, QWidget *parent)
    : CTemplateDlg(kTemplate, parent), m_bDontShow(dontShow), m_strText(std::move(text)),
      m_strDetail(std::move(detail)), m_wRequired(requiredVersion), m_wHost(hostVersion)
{}

std::string CUnsuppDlg::ReportText() const
{
    std::string report;
    GetVersionString(report, true);
    report += "\n\n";
    // The first text is extra: it needs an installed host with this option on, while the detail
    // below is added in every case.
    if (dialogHost() && dialogHost()->isOptionOn(opt::kExtraInfo))
        report += m_strText + "\n";
    report += m_strDetail;
    if (m_wRequired != 0 && m_wHost < m_wRequired) {
        // Pads the minor number to two digits: 305 becomes 3 and 05, 320 becomes 3 and 20.
        const auto two = [](unsigned v) { return std::string(v < 10 ? "0" : "").append(std::to_string(v)); };
        report += "\n\n" + fillText(platform::resources::text(ids::kVersionRequired),
                                    {std::to_string(m_wRequired / 100), two(m_wRequired % 100),
                                     std::to_string(m_wHost / 100), two(m_wHost % 100)});
    }
    return report;
}

bool CUnsuppDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    SetDlgItemText(kReport, ReportText());
    InitWebUpdateButton(item<QAbstractButton>(kWebUpdateButton));
    // An unattended run (a dialog time-out) is never held up by a report.
    CloseAfterDialogTimeout(nullptr);
    return true;
}

void CUnsuppDlg::DoDataExchange(DataExchange &dx) { DDX_Check(dx, kDontShow, m_bDontShow); }

void CUnsuppDlg::OnCommand(int id)
{
    if (id == kWebUpdateButton)
        OnWebUpdateButton(item<QAbstractButton>(kWebUpdateButton));
}

} // namespace app::ui
