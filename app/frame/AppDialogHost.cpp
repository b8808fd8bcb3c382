// The application behind the shell's dialogs; see AppDialogHost.h.
#include "app/frame/AppDialogHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "app/base/FrameSession.h"
#include "app/settings/WebUpdateConfig.h"

#include "session/crypt/link_algorithm.h"
#include "support/CQWSInetObj.h"

namespace app::ui {

std::optional<ConnectedHost> AppDialogHost::connectedHost() const
{
    const CMainFrame *frame = m_app.mainFrame();
    if (!frame || !frame->IsConnected() || !frame->session())
        return std::nullopt;
    ConnectedHost host;
    host.serverVersion = frame->session()->ServerVersion();
    if (m_app.IsEncryptionOn()) {
        const uint16_t algorithm = m_app.GetEncryptMode() & ~AppEncryption::kModeOn;
        host.encryptAlgorithm = algorithm;
        host.algorithmName = session::crypt::GetEncrAlgorithmName(algorithm);
    }
    return host;
}

bool AppDialogHost::isOptionOn(uint32_t mask) const { return m_app.IsOptionOn(mask) != 0; }

unsigned AppDialogHost::reportedVersion() const { return m_app.m_version.GetQWSVersion(m_app); }

unsigned AppDialogHost::dialogTimeoutSeconds() const { return m_app.m_commandLine.dwAutoTimer; }

std::optional<bool> AppDialogHost::webUpdateAvailable() const
{
    // Off until the features page allows Internet use. Before the first query (a later
    // instance makes none at start) the stored choice answers; a press makes the object.
    if (const CQWSInetObj *web = m_app.webUpdate())
        return web->IsWebAvailable();
    return CQWSInetObj::IsWebAvailable(StoredWebUpdateConfiguration(m_app.m_settings), m_app.m_settings.appName());
}

bool AppDialogHost::queryWebUpdate() { return m_app.DoWebQuery(false); }

} // namespace app::ui
