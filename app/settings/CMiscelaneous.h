// The preferences sheet: general features, the remote GUI (only while remote-GUI support is
// enabled), folders, advanced values and the link encryption. It tells its caller whether OK
// changed any application setting.
#pragma once

#include "app/settings/CGenFeaDlg.h"
#include "app/settings/CMiscAdvVal.h"
#include "app/settings/CPathsDlg.h"
#include "app/settings/CPropertySheet.h"
#include "app/settings/EmbeddedPage.h"
#include "connection/ui/CDWMDlg.h"
#include "connection/ui/CEncrCfg.h"

#include <cstdint>
#include <functional>
#include <string>

namespace app {
class COrvexwsAppCore;
}

namespace app::ui {

class CMiscelaneous : public CPropertySheet {
public:
    // The places of the pages in the whole sheet; without the remote-GUI page the later ones
    // move up.
    enum Page { kGeneral = 0, kRemoteGui = 1, kFolders = 2, kAdvanced = 3, kEncryption = 4 };

    // profile: the session's, whose port the remote-GUI page may move (none: no session).
    // connected: whether the main frame is connected (none: never).
    // encryption: the running session as the encryption page needs it (a new key file's copy).
    CMiscelaneous(unsigned captionId, COrvexwsAppCore &app, QWidget *parent, int firstPage,
                  session::profile::CProfile *profile = nullptr, std::function<bool()> connected = {},
                  connection::ui::EncrCfgSession encryption = {});
    ~CMiscelaneous() override;

    // Set by OK when some application setting now differs from its value at the opening.
    bool m_bChanged = false;

    // The advanced values page's service channel (0 UDP, 1 TCP), and choosing TCP on it.
    int GetAdvChoice() const { return m_advanced.channelChoice(); }
    void SetAdvChoice();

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
    connection::ui::RemoteGuiSettings m_remoteGuiSettings;
    connection::ui::EncryptionSettings m_encryptionSettings;
    // What the remote-GUI page found at the opening: only its own changes are written back.
    const connection::ui::RemoteGuiSettings m_remoteGuiLoaded;
    std::unique_ptr<EmbeddedPage> m_remoteGui, m_encryption;
    connection::ui::CDWMDlg *m_remoteGuiPage = nullptr;
    connection::ui::CEncrCfg *m_encryptionPage = nullptr;
    session::profile::CProfile *m_profile;
    const int32_t m_loadedTimeOut;
    std::string m_snapshot;
    bool m_bannered = false;
    // TCP chosen from another page while the advanced values page was never opened.
    bool m_bTcpChosen = false;
};

} // namespace app::ui
