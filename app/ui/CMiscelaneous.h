// The preferences sheet: general features, folders and advanced values (the remote-GUI and
// encryption pages join it with their subsystems, in their places: remote GUI second,
// encryption last). It tells its caller whether OK changed any application setting.
#pragma once

#include "app/ui/CGenFeaDlg.h"
#include "app/ui/CMiscAdvVal.h"
#include "app/ui/CPathsDlg.h"
#include "app/ui/CPropertySheet.h"

#include <cstdint>
#include <string>

namespace app {
class COrvexwsAppCore;
}

namespace app::ui {

class CMiscelaneous : public CPropertySheet {
public:
    // The places of the pages in the whole sheet; a page not built yet is left out.
    enum Page { kGeneral = 0, kRemoteGui = 1, kFolders = 2, kAdvanced = 3, kEncryption = 4 };

    CMiscelaneous(unsigned captionId, COrvexwsAppCore &app, QWidget *parent, int firstPage);

    // Set by OK when some application setting now differs from its value at the opening.
    bool m_bChanged = false;

    // The advanced values page's service channel (0 UDP, 1 TCP), and choosing TCP on it.
    int GetAdvChoice() const { return m_advanced.channelChoice(); }
    void SetAdvChoice() { m_advanced.chooseTcp(); }

    CGenFeaDlg &general() { return m_general; }
    CPathsDlg &folders() { return m_folders; }
    CMiscAdvVal &advanced() { return m_advanced; }

protected:
    void OnSheetOK() override;
    void showEvent(QShowEvent *event) override;

private:

    COrvexwsAppCore &m_app;
    CGenFeaDlg m_general;
    CPathsDlg m_folders;
    CMiscAdvVal m_advanced;
    std::string m_snapshot;
    bool m_bannered = false;
};

} // namespace app::ui
