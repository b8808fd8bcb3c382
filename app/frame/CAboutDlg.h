// The program's About boxes: product name, version text, the machine's host name and
// addresses, the socket library, the maker's web links and the web-update button. While a
// session is connected the second form adds the session's connection data and a live
// connected-time display.
#pragma once

#include "shell/ui/CGeneralDlg.h"

#include <QIcon>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace app::ui {

class CJXSideBannerWnd;

// The machine's name and its first three IPv4 addresses (loopback only when it has no other),
// one a line, with an empty first line when there are fewer than three.
struct LocalHostEntry {
    std::string name;
    std::vector<std::string> addresses;
};
LocalHostEntry LookUpLocalHost();
std::string GetLocalAddresses(std::string &text, LocalHostEntry *entry = nullptr);

// The program's own address on a session's link with the host's port, and the remote GUI's
// port when the session runs in the remote-GUI mode (5).
std::string SessionAddressText(const std::string &ownAddress, uint16_t port, uint8_t connectionMode, uint16_t dwmPort);

// What the connected box says of the link and the server: the labels of the link and address
// rows (none: the template's), the server line and the kind of connection.
enum class AboutLink { Network, Com, Modem };
struct AboutServerFacts {
    AboutLink link = AboutLink::Network;
    std::string qcomMode;  // the serial line's mode
    unsigned modeNumber = 3;
    uint16_t lastPort = 0; // shown on a network link only
    int instance = 0;
    std::string permissions;
};
struct AboutLinkTexts {
    std::optional<std::string> linkLabel, addressLabel;
    std::string server, connectionKind;
};
AboutLinkTexts AboutConnectionTexts(const AboutServerFacts &facts);

// Opens the link in the desktop's browser; an empty link does nothing, and anything but an
// http(s) address is refused. The launcher's code (below 32 after the failure was reported).
unsigned OpenWebLink(const std::string &link);

class CAboutDlg : public CGeneralDlg {
public:
    static constexpr unsigned kTemplate = 122;
    static constexpr int kProduct = 1078, kVersion = 1079, kIcon = 1092, kWebLink = 20305, kHostName = 20308,
                         kAddresses = 20310, kConnectedTime = 20314, kSessionNumber = 20325, kSockets = 20330,
                         kLinkKind = 20332, kReleaseNotes = 31000;
    static constexpr int kTimer = 3;

    explicit CAboutDlg(QWidget *parent = nullptr, unsigned templateId = kTemplate);
    ~CAboutDlg() override;

    // The addresses, the session number and the link kind as the session has them now.
    void UpdateConnectionInfo();
    int shownIcon() const { return m_nIcon; }

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnTimer();
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::array<std::string, 3> m_strLinks;

private:
    CJXSideBannerWnd *m_banner = nullptr;
    QTimer *m_timer = nullptr;
    std::array<QIcon, 4> m_icons;
    int m_nIcon = 0;
    LocalHostEntry m_localHost;
};

class CAboutDlgConnect : public CAboutDlg {
public:
    static constexpr unsigned kTemplate = 100;
    static constexpr int kLinkText = 20316, kAddressText = 20318, kAccount = 20320, kHostProgram = 20322,
                         kSession = 20324, kMode = 20327, kServerMode = 20328, kLinkLabel = 1242, kAddressLabel = 20317,
                         kConnectionKind = 1093, kConnectionKindLine = 1094, kHostFeatures = 1000;

    explicit CAboutDlgConnect(QWidget *parent = nullptr);

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
};

// The About command: the connected form while the main frame is connected.
void OnAppAbout(QWidget *parent);

} // namespace app::ui
