// The About boxes; see CAboutDlg.h.
#include "app/frame/CAboutDlg.h"

#include "serial/CSerial.h"

#include "shell/ProgramUtils.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "app/widgets/CJXSideBannerWnd.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "shell/ui/DialogStrings.h"
#include "app/base/FrameSession.h"
#include "shell/ui/VersionString.h"
#include "shell/ui/WebUpdateButton.h"

#include "platform/resources.h"
#include "session/CQWSWSock.h"
#include "serial/modem/CTapiConnection.h"
#include "serial/ui/DialDialogs.h"
#include "connection/CycleMessages.h"
#include "connection/HostIdentity.h"
#include "connection/HostResolver.h"
#include "session/profile/CProfile.h"
#include "support/CWork4WTS.h"
#include "support/ExecuteApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QTimer>

#include <netinet/in.h>
#include <optional>

namespace app::ui {

namespace {

// The phone book's column titles that name a modem link's rows.
constexpr unsigned kDialColumnNumber = serial::ui::kColumnTitles + 1, kDialColumnLast = serial::ui::kColumnTitles + 4;

// What carries the session: a modem call with its rate, a COM port, or the network transport.
std::string LinkKindText(FrameSession &session)
{
    // The modem call is asked for first, so a call is named as one even where the COM port test
    // below would also hold. The rate is added only when GetConnectionRate succeeds with a value
    // other than 0: 33600 gives "Modem - 33600 bps", a failed query plain "Modem".
    if (const serial::modem::CTapiConnection *call = session.ModemCall()) {
        uint32_t rate = 0;
        return call->GetConnectionRate(rate) && rate != 0 ? "Modem - " + std::to_string(rate) + " bps" : "Modem";
    }
    if (session.ComPort() != 0 || session.HasSerialLine())
        return std::string(platform::resources::text(ids::kComLink));
    // UDP is named only when a profile is there and its m_bTcpService is off; without a profile
    // the answer is TCP.
    const session::profile::CProfile *profile = session.Profile();
    return profile && !profile->m_bTcpService ? "UDP" : "TCP";
}

} // namespace

// Works from the facts alone and touches no dialog or session. A network link with mode 3, last
// port 5000, instance 2 and permissions "rw" gives the kQWindowsServer text, then " (3)", then
// three bracketed parts ending in "=5000]", "=2]" and "=rw]".
AboutLinkTexts AboutConnectionTexts(const AboutServerFacts &facts)
{
    namespace res = platform::resources;
    // The two labels start without a value and stay so for a network link; the dialog then leaves
    // its template's labels alone.
    AboutLinkTexts out;
    const bool serial = facts.link != AboutLink::Network;
    if (facts.link == AboutLink::Modem) {
        out.linkLabel = serial::ui::DialText(kDialColumnLast) + " :";
        out.addressLabel = serial::ui::DialText(kDialColumnNumber) + " :";
    } else if (facts.link == AboutLink::Com) {
        out.linkLabel = out.addressLabel = "COM Cfg :";
    }
    // A serial line is described by its own mode text. On the network, mode 3 picks one server
    // name and any other number the second one.
    out.server = serial ? facts.qcomMode
                        : std::string(res::text(facts.modeNumber == 3 ? ids::kQWindowsServer : ids::kHostgateServer));
    out.server += " (" + std::to_string(facts.modeNumber) + ")";
    if (!serial)
        out.server += ", [" + std::string(res::text(ids::kServerPort)) + "=" + std::to_string(facts.lastPort) + "]";
    out.server += ", [" + std::string(res::text(ids::kServerInstance)) + "=" + std::to_string(facts.instance) + "]";
    out.server += ", [" + std::string(res::text(ids::kServerPermissions)) + "=" + facts.permissions + "]";
    out.connectionKind = connection::msg::format(serial ? connection::msg::kComLink : connection::msg::kNetworkLink);
    return out;
}

// Only the low three bits of the mode are compared, so flags above them do not matter: 13 (8 + 5)
// still adds the DWM_port part, 4 does not.
std::string SessionAddressText(const std::string &ownAddress, uint16_t port, uint8_t connectionMode, uint16_t dwmPort)
{
    std::string text = ownAddress + ":" + std::to_string(port);
    if ((connectionMode & 7) == 5)
        text += ", [DWM_port=" + std::to_string(dwmPort) + "]";
    return text;
}

namespace {

// The labels have the help of the control after them.
constexpr HelpPair kAboutHelp[] = {
    {20305, 0x50000 + 20305}, {20307, 0x50000 + 20308}, {20309, 0x50000 + 20310},
    {20308, 0x50000 + 20308}, {20310, 0x50000 + 20310}, {20313, 0x50000 + 20314},
    {20315, 0x50000 + 20316}, {20319, 0x50000 + 20320}, {20321, 0x50000 + 20322},
    {20317, 0x50000 + 20318}, {20323, 0x50000 + 20324}, {20314, 0x50000 + 20314},
    {20316, 0x50000 + 20316}, {20318, 0x50000 + 20318}, {20320, 0x50000 + 20320},
    {20322, 0x50000 + 20322}, {20324, 0x50000 + 20324}, {0, 0},
};

constexpr const char *kProductName = "ORVEX WorkStation";
constexpr std::string_view kWebSiteKey = "Web Site";
constexpr std::string_view kDefaultWebSite = "https://orvex.example/";
constexpr QRgb kBannerBlue = qRgb(101, 141, 190);

// Null when the application, the frame, the connection or the session is missing, so callers need
// to test one pointer only. A result that is not null also proves that theApp() and its main frame
// exist.
FrameSession *connectedSession()
{
    COrvexwsApp *app = theApp();
    CMainFrame *frame = app ? app->mainFrame() : nullptr;
    return frame && frame->IsConnected() ? frame->session() : nullptr;
}

// The link is a setting, which a host's settings import can change: only a web address is
// opened, never a program or a file.
bool isWebAddress(const std::string &link)
{
    const bool web = link.rfind("https://", 0) == 0 || link.rfind("http://", 0) == 0;
    return web && link.find_first_of(" \t\r\n\"'") == std::string::npos;
}

} // namespace

// A failed lookup gives an entry with no name and no addresses, so a caller must check before it
// takes the first address.
LocalHostEntry LookUpLocalHost()
{
    LocalHostEntry entry;
    const std::optional<connection::HostEntry> local = connection::HostResolver::GetLocalHostEntry();
    if (!local)
        return entry;
    entry.name = local->name;
    // The addresses are in network byte order; ntohl brings the first octet to the top, where the
    // shift isolates it: 0x7F000001 >> 24 is 127, a loopback address. Those are set aside here and
    // used only when the machine has no other.
    std::vector<std::string> loopback;
    for (const uint32_t address : local->addresses)
        ((ntohl(address) >> 24) == 127 ? loopback : entry.addresses).push_back(connection::addressText(address));
    if (entry.addresses.empty())
        entry.addresses = loopback;
    if (entry.addresses.size() > 3)
        entry.addresses.resize(3);
    return entry;
}

// Appends to the caller's text without clearing it, then returns a copy of the whole. From an
// empty text, two addresses A and B give "\nA\nB", three give "A\nB\nC", and none leaves the
// single line break.
std::string GetLocalAddresses(std::string &text, LocalHostEntry *stored)
{
    const LocalHostEntry entry = LookUpLocalHost();
    if (entry.addresses.size() < 3)
        text += "\n";
    for (size_t i = 0; i < entry.addresses.size(); ++i)
        text += (i ? "\n" : "") + entry.addresses[i];
    if (stored)
        *stored = entry;
    return text;
}

// The result is 0 when nothing was launched: an empty link or a missing main frame ends silently,
// a refused link after a message box. Otherwise it is ExecuteApp's code, also when that code
// reports a failure.
unsigned OpenWebLink(const std::string &link)
{
    COrvexwsApp *app = theApp();
    if (link.empty() || !app || !app->mainFrame())
        return 0;
    if (!isWebAddress(link)) {
        QWSMessageBox(fillText(platform::resources::text(ids::kCannotOpenLink), {link}), msgbox::kOk);
        return 0;
    }
    const unsigned code =
        ExecuteApp(link, nullptr, false, 1, "open", app->m_settings.m_strWorkPath.c_str(), nullptr, false, nullptr);
    if (code < 32)
        QWSMessageBox(fillText(platform::resources::text(ids::kCannotOpenLink), {link}), msgbox::kOk);
    return code;
}

CAboutDlg::CAboutDlg(QWidget *parent, unsigned templateId) : CGeneralDlg(templateId, kAboutHelp, parent)
{
    // The default is put in first and is also the setting's fallback, so the links have a value
    // even when there is no application object to ask.
    std::string site(kDefaultWebSite);
    if (COrvexwsApp *app = theApp())
        app->m_settings.GetProfileStringEx("Frame Info", kWebSiteKey, kDefaultWebSite, site, 512, {});
    // The three links share one address: the web link (entry 0) and the release notes button
    // (entry 1) open the same page until an entry is set separately.
    m_strLinks.fill(site);
}

CAboutDlg::~CAboutDlg() = default;

bool CAboutDlg::OnInitDialog()
{
    CGeneralDlg::OnInitDialog();
    SetDlgItemText(kProduct, kProductName);
    std::string version;
    SetDlgItemText(kVersion, GetVersionString(version, true));
    InitWebUpdateButton(item<QAbstractButton>(kWebUpdateButton));
    // Must come before the host name is shown: this call fills m_localHost, whose name the next
    // line reads.
    UpdateConnectionInfo();
    SetDlgItemText(kHostName, m_localHost.name);
    if (const std::string sockets = session::wsock().GetDllDescription(); !sockets.empty())
        SetDlgItemText(kSockets, sockets);
    // The control is watched through this dialog's eventFilter, which opens the link when the
    // mouse button is released over it.
    if (QWidget *link = GetDlgItem(kWebLink)) {
        SetDlgItemText(kWebLink, m_strLinks[0]);
        link->setCursor(Qt::CrossCursor);
        link->installEventFilter(this);
    }
    // The timer is the dialog's child and goes with it. It calls OnTimer twice a second, which
    // reads the connection data afresh.
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_timer->start(500);

    QStyle *style = QApplication::style();
    // Four steps with three pictures: the drive icon stands second and fourth, so the cycle runs
    // computer, drive, desktop, drive. The first is shown here to agree with m_nIcon = 0.
    m_icons = {style->standardIcon(QStyle::SP_ComputerIcon), style->standardIcon(QStyle::SP_DriveNetIcon),
               style->standardIcon(QStyle::SP_DesktopIcon), style->standardIcon(QStyle::SP_DriveNetIcon)};
    m_nIcon = 0;
    if (auto *icon = item<QLabel>(kIcon))
        icon->setPixmap(m_icons[0].pixmap(icon->size()));

    m_banner = new CJXSideBannerWnd;
    m_banner->Attach(this, banner::kTop);
    m_banner->m_fillColor1 = palette().color(QPalette::Button);
    m_banner->m_fillColor2 = QColor(kBannerBlue);
    m_banner->m_edgeColor = Qt::black;
    m_banner->SetIcon(style->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32), 6);
    QFont titleFont = m_banner->GetTitleFont();
    titleFont.setPixelSize(16);
    m_banner->SetTitleFont(titleFont);
    m_banner->SetTitle(std::string(platform::resources::text(ids::kAboutTitle)));
    m_banner->SetCaption("");
    update();
    return true;
}

// Runs once while the box is set up and again at each timer tick, so the rows follow a session
// that connects or ends while the box is open. The local host is looked up anew each time.
void CAboutDlg::UpdateConnectionInfo()
{
    COrvexwsApp *app = theApp();
    CMainFrame *frame = app ? app->mainFrame() : nullptr;
    FrameSession *session = frame ? frame->session() : nullptr;
    std::string addresses;
    if (!frame || !frame->IsConnected() || !session) {
        GetLocalAddresses(addresses, &m_localHost);
    } else if (serial::CSerial *line = session->SerialPort()) {
        // A serial line has no address of the program's on it: the line is named instead.
        std::string local;
        // With fewer than three local addresses this text starts with a line break, so an empty
        // line separates the line's description from the addresses.
        GetLocalAddresses(local, &m_localHost);
        addresses = line->GetComDescription() + "\n" + local;
    } else {
        // A network session: the program's own address on the link, and the host's port.
        m_localHost = LookUpLocalHost();
        addresses = SessionAddressText(m_localHost.addresses.empty() ? std::string() : m_localHost.addresses.front(),
                                       session->Port(), session->ConnectionMode(), session->DwmPort());
    }
    SetDlgItemText(kAddresses, addresses);
    // The address row is filled with or without a session; the rows below need one. A session that
    // is not connected still shows its number and link kind.
    if (!session)
        return;
    std::string number = std::to_string(session->SessionNumber());
    // app needs no test here: a session was found, and it can only have come through the
    // application's main frame.
    if (CWork4WTS::IsWTS_Client() || CWork4WTS::IsTerminalServicesEnabled())
        number += " [WTS=" + std::to_string(app->GetWtsClientId()) + "]";
    SetDlgItemText(kSessionNumber, number);
    SetDlgItemText(kLinkKind, LinkKindText(*session));
}

void CAboutDlg::OnTimer()
{
    UpdateConnectionInfo();
    CMainFrame *frame = theApp() ? theApp()->mainFrame() : nullptr;
    // A template without the connected-time control stops here, so the icon turns only in a form
    // that has that control and while the frame has a session.
    if (!GetDlgItem(kConnectedTime) || !frame || !frame->session())
        return;
    SetDlgItemText(kConnectedTime, FormatElapsedHMS(uint64_t(frame->ConnectedSeconds())));
    m_nIcon = (m_nIcon + 1) % 4;
    if (auto *icon = item<QLabel>(kIcon))
        icon->setPixmap(m_icons[size_t(m_nIcon)].pixmap(icon->size()));
}

void CAboutDlg::OnCommand(int id)
{
    if (id == kWebUpdateButton)
        OnWebUpdateButton(item<QAbstractButton>(kWebUpdateButton));
    else if (id == kReleaseNotes)
        OpenWebLink(m_strLinks[1]);
    else
        CGeneralDlg::OnCommand(id);
}

bool CAboutDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GetDlgItem(kWebLink) && event->type() == QEvent::MouseButtonRelease) {
        OpenWebLink(m_strLinks[0]);
        // The release is consumed, so the control itself does not see it.
        return true;
    }
    return CGeneralDlg::eventFilter(watched, event);
}

CAboutDlgConnect::CAboutDlgConnect(QWidget *parent) : CAboutDlg(parent, kTemplate) {}

// The base class fills the common rows and starts the timer first. If the session has gone since
// the form was chosen, the connection rows keep the template's texts.
bool CAboutDlgConnect::OnInitDialog()
{
    CAboutDlg::OnInitDialog();
    FrameSession *session = connectedSession();
    if (!session)
        return true;
    AboutServerFacts facts;
    // The modem is tested before the COM port, in the same order as LinkKindText, so both rows
    // name the same kind of link when both would apply.
    facts.link = session->ModemCall() ? AboutLink::Modem : session->ComPort() != 0 ? AboutLink::Com : AboutLink::Network;
    const bool network = facts.link == AboutLink::Network;
    std::string link = session->ConnectionText();
    // On the network the server is named by its name, when it has one of its own.
    if (const std::string name = session->HostName(); network && !name.empty() && name != session->HostAddress())
        link = name;
    facts.qcomMode = network ? std::string() : session->QcomModeText();
    facts.modeNumber = session->ServerKind();
    facts.lastPort = session->LastPort();
    facts.instance = session->InstanceNumber();
    facts.permissions = session->QcomPermissionsText();
    const AboutLinkTexts texts = AboutConnectionTexts(facts);
    if (texts.linkLabel)
        SetDlgItemText(kLinkLabel, *texts.linkLabel);
    if (texts.addressLabel)
        SetDlgItemText(kAddressLabel, *texts.addressLabel);
    SetDlgItemText(kLinkText, link);
    SetDlgItemText(kAddressText, session->HostAddress() + ":" + std::to_string(session->Port()));
    SetDlgItemText(kAccount, session->HostLogin());
    SetDlgItemText(kHostProgram, session->HostProgram());
    SetDlgItemText(kSession, std::to_string(session->SessionNumber()));
    SetDlgItemText(kMode, texts.server);
    SetDlgItemText(kConnectionKind, texts.connectionKind);
    SetDlgItemText(kConnectionKindLine, texts.connectionKind);
    SetDlgItemText(kServerMode, connection::GetServerModeText(session->ConnectionMode()));
    // theApp() is used untested because connectedSession() has already gone through it.
    if (CMainFrame *frame = theApp()->mainFrame())
        SetDlgItemText(kConnectedTime, FormatElapsedHMS(uint64_t(frame->ConnectedSeconds())));
    return true;
}

void CAboutDlgConnect::OnCommand(int id)
{
    // The session is looked up again at the click, since it may have ended while the box was open;
    // the command then goes to the base class like any other.
    FrameSession *session = id == kHostFeatures ? connectedSession() : nullptr;
    if (session)
        session->ReportUnsupportedFeatures();
    else
        CAboutDlg::OnCommand(id);
}

void OnAppAbout(QWidget *parent)
{
    // The form is chosen once, at opening; a connection that comes or goes later changes the rows
    // but not the form.
    if (connectedSession()) {
        CAboutDlgConnect dialog(parent);
        dialog.DoModal();
    } else {
        CAboutDlg dialog(parent);
        dialog.DoModal();
    }
}

} // namespace app::ui
