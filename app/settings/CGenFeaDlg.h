// The general features page of the preferences sheet: message dialogs, mouse support,
// character pacing, the allowed link kinds with the COM ports to probe, the screen hard-copy
// mode and two feature bits.
// Its values are taken from the application when the page is built and stored back on OK.
#pragma once

#include "app/settings/CPropertySheet.h"

#include <cstdint>

namespace app {
class COrvexwsAppCore;
}

namespace app::ui {

class CGenFeaDlg : public CPropertyPage {
public:
    explicit CGenFeaDlg(COrvexwsAppCore &app);

    void OnOK() override;

    static constexpr int kSerialLinks = 20010, kComsToExplore = 20013, kComsToExploreLabel = 20014;

    bool m_bMessages, m_bMouse, m_bZmBatch, m_bAutoSave, m_bTrailingBlanks, m_bNetwork, m_bSerial;
    uint32_t m_nPacing;
    uint32_t m_nComsToExplore;
    int m_nHardCopy; // 0 text, 1 soft graphics, 2 old soft graphics

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange &dx) override;

private:
    COrvexwsAppCore &m_app;
};

} // namespace app::ui
