// The advanced values page: sessions per host, printer-off delay, the server ports, the
// default server, the service channel and its encrypted-link group, the reconnect mode, the
// keep-alive interval, the host-file cache folder, the session's time-out, the local phone
// number and the client identifier (editable only in the advanced features sheet). Nothing is
// stored unless the page is confirmed, and then only what changed.
#pragma once

#include "shell/CSettingsModel.h"
#include "app/settings/CPropertySheet.h"

#include <cstdint>
#include <functional>
#include <string>

namespace app {
class COrvexwsAppCore;
}
namespace session::profile {
class CProfile;
}

namespace app::ui {

// The link encryption the TCP group edits: on or off, the key from the key file, and the
// algorithm (its number less one).
struct LinkEncryptionChoice {
    bool enabled = false, keyFile = false;
    int algorithm = 0;
    bool operator==(const LinkEncryptionChoice &) const = default;
};

// What the page asks of the sheet it stands in and of the session; what is left unset, the
// application's own values answer.
struct AdvValLinks {
    // The encryption page of the same sheet edits the same choice: read when the page opens,
    // handed back when it is left.
    std::function<LinkEncryptionChoice()> readEncryption;
    std::function<void(const LinkEncryptionChoice &)> writeEncryption;
    // One of the remote-GUI page's options is set (they need the TCP channel).
    std::function<bool()> remoteGuiOptionSet;
    // The session's profile (its time-out and, unsaved and unconnected, its port), and whether
    // the main frame is connected.
    session::profile::CProfile *profile = nullptr;
    std::function<bool()> connected;
};

class CMiscAdvVal : public CPropertyPage {
public:
    CMiscAdvVal(unsigned templateId, bool serialEditable, COrvexwsAppCore &app);

    void setLinks(AdvValLinks links);
    bool OnKillActive() override;
    void OnOK() override;

    // The identifier as the page shows it: "0x" and 12 lower-case hex digits.
    static std::string FormatClientSerial(const ClientSerial &serial);
    // A typed identifier: an optional "0x", padded on the left with "0" to 12 digits, read as
    // six hex pairs (a pair that is not hex gives its hex prefix). Returns the text to show.
    static std::string ParseClientSerial(std::string text, ClientSerial &out);

    // The service channel chosen now: 0 UDP, 1 TCP.
    int channelChoice() const;
    void chooseTcp();

    uint32_t m_nMaxSessions, m_nPrtOffDelay, m_nClassicPort, m_nNdwmPort, m_nKeepAliveMinutes, m_nTimeOut = 0;
    bool m_bDnsFindServer, m_bQWindowsPreferred;
    int m_nReconnect;     // 0 AUTO, 1 PROMPT, 2 SKIP
    int m_nDefaultServer; // 0 Hostgate, 1 Q-Windows
    int m_nChannel;       // 0 UDP, 1 TCP
    std::string m_strClientSerial, m_strCacheFolder, m_strLocalPhone;
    LinkEncryptionChoice m_encryption;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange &dx) override;
    void OnCommand(int id) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyChannelRule(bool warn);
    // Each warning of UDP at most once until the channel is chosen again.
    void warnAboutUdp();
    void enableEncryptionGroup();
    void enable(std::initializer_list<int> controls, bool on);
    bool encryptionOn() const;
    bool remoteGuiOptionSet() const;
    void storeEncryption();

    COrvexwsAppCore &m_app;
    const bool m_bSerialEditable;
    const uint32_t m_nLoadedKeepAliveMinutes;
    const bool m_bLoadedDns, m_bLoadedQWindowsPreferred;
    const std::string m_strLoadedLocalPhone;
    std::string m_strLoadedCacheFolder;
    bool m_bCacheOff = false;
    uint32_t m_nLoadedTimeOut = 0;
    LinkEncryptionChoice m_loadedEncryption;
    AdvValLinks m_links;
    bool m_bWarnedEncryption = false, m_bWarnedRemoteGui = false;
};

} // namespace app::ui
