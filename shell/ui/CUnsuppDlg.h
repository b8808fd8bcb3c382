// The report shown when the host asks for something the program does not support, or the
// host's version is below the one a feature needs: the program's version, what is
// unsupported, the versions involved, a box to stop further reports and the web update.
#pragma once

#include "shell/ui/CTemplateDlg.h"

#include <cstdint>
#include <string>

namespace app::ui {

class CUnsuppDlg : public CTemplateDlg {
public:
    static constexpr unsigned kTemplate = 242;
    static constexpr int kReport = 1224, kDontShow = 1225;

    // Versions are major x 100 + minor; required 0 gives no version line.
    CUnsuppDlg(std::string text, std::string detail, bool dontShow, uint16_t requiredVersion, uint16_t hostVersion,
               QWidget *parent = nullptr);

    // The report as the dialog shows it.
    std::string ReportText() const;

    bool m_bDontShow;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange &dx) override;
    void OnCommand(int id) override;

private:
    std::string m_strText, m_strDetail;
    uint16_t m_wRequired, m_wHost;
};

} // namespace app::ui
