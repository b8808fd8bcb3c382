// The general features page of the preferences sheet: message dialogs, mouse support,
// character pacing, the allowed link kinds, the screen hard-copy mode and two feature bits.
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

    bool m_bMessages, m_bMouse, m_bZmBatch, m_bAutoSave, m_bTrailingBlanks, m_bNetwork, m_bSerial;
    uint32_t m_nPacing;
    int m_nHardCopy; // 0 text, 1 soft graphics, 2 old soft graphics

protected:
    void DoDataExchange(DataExchange &dx) override;

private:
    COrvexwsAppCore &m_app;
};

} // namespace app::ui
