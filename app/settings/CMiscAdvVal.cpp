// The advanced values page; see CMiscAdvVal.h.
#include "app/settings/CMiscAdvVal.h"

#include "shell/COrvexwsAppCore.h"
#include "shell/QWSMessageBox.h"
#include "app/settings/SettingsStrings.h"
#include "shell/ui/UpDownControl.h"

#include "connection/ui/CEncrCfg.h"
#include "hostfiles/CDwmCache.h"
#include "serial/qcom/LocalPhone.h"
#include "session/crypt/link_algorithm.h"
#include "session/profile/CProfile.h"
#include "support/LibraryBoxes.h"

#include <QCheckBox>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>

namespace app::ui {

namespace {

// The encrypted link's switch, and what it switches: the key file and the algorithms. Only the
// TCP channel carries an encrypted link.
constexpr int kEncryptLink = 1239, kKeyFromFile = 1240, kFirstAlgorithm = 1254, kAlgorithms = 4;
// The switch kEncryptLink is left out of this group, since it must stay usable to turn the others
// on.
constexpr std::initializer_list<int> kTcpGroup = {1240, 1254, 1255, 1256, 1257};
constexpr int kCacheFolder = 1203, kTimeOut = 1042, kLocalPhone = 16003, kMaxSessionsArrows = 1248;
constexpr std::initializer_list<int> kReconnectChoices = {1039, 1040, 1041};
// Shown only with Hostgate support; hidden, they keep and store their loaded values.
constexpr std::initializer_list<int> kHostgateControls = {1260, 1263, 1035, 1245, 1261, 7002,
                                                          7003, 1262, 7004, 7005};

// A key file counts only when it has a name. The algorithm becomes a zero-based button index:
// number 3 gives 2, which is the button 1254 + 2 = 1256.
LinkEncryptionChoice encryptionOf(const CSettingsModel &model)
{
    return {model.m_bEncryption, model.m_bUseEncrFile && !model.m_strEncryptionFile.empty(),
            int(connection::ui::algorithmOfName(model.m_strEncryptionAlgorithm)) - 1};
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Each edited value that OnOK stores only on change is held twice, as loaded and as edited.
// Minutes are rounded down, so 90000 ms shows as 1; the comparison in OnOK keeps the 90000 unless
// the user enters another number.
CMiscAdvVal::CMiscAdvVal(unsigned templateId, bool serialEditable, COrvexwsAppCore &app)
    : CPropertyPage((RegisterSettingsStrings(), templateId)), m_app(app), m_bSerialEditable(serialEditable),
      m_nLoadedKeepAliveMinutes(app.m_model.m_dwKeepAliveMs / 60000u),
      m_bLoadedDns(app.IsExtOptionOn(ext::kDnsFindServer)),
      m_bLoadedQWindowsPreferred(app.IsExtOptionOn(ext::kQWindowsPreferred)),
      m_strLoadedLocalPhone(serial::qcom::GetLocalPhone()), m_loadedEncryption(encryptionOf(app.m_model))
{
    const remotegui::CacheConfig cache = remotegui::CacheConfig::Load();
    m_strLoadedCacheFolder = cache.folder.string();
    m_bCacheOff = cache.disabled;
    const CSettingsModel &model = app.m_model;
    m_nMaxSessions = model.m_byMaxSessions;
    m_nPrtOffDelay = model.m_wPrtOffDelay;
    m_nClassicPort = model.m_wClassicPort;
    m_nNdwmPort = model.m_wNdwmPort;
    m_nKeepAliveMinutes = m_nLoadedKeepAliveMinutes;
    m_bDnsFindServer = m_bLoadedDns;
    m_bQWindowsPreferred = m_bLoadedQWindowsPreferred;
    // A stored mode above 2 has no button and falls back to 0, AUTO.
    m_nReconnect = model.m_byReconnect <= 2 ? model.m_byReconnect : 0;
    m_nDefaultServer = model.m_bHostgateDefault ? 0 : 1;
    // Either option means TCP. OnOK therefore clears both for UDP, while for TCP it sets only the
    // first.
    m_nChannel = app.IsGenOptionOn(gen::kTcpServiceChannel) || app.IsExtOptionOn(0x8) ? 1 : 0;
    m_strClientSerial = FormatClientSerial(model.m_ClientSerial);
    m_strCacheFolder = m_strLoadedCacheFolder;
    m_strLocalPhone = m_strLoadedLocalPhone;
    m_encryption = m_loadedEncryption;
}

// Call this before the page is opened. Loaded and edited values are set together, so links alone
// never count as a change. A negative time-out shows as 0 and stays in the profile unless the user
// enters another number.
void CMiscAdvVal::setLinks(AdvValLinks links)
{
    m_links = std::move(links);
    m_nTimeOut = m_nLoadedTimeOut = m_links.profile ? uint32_t(std::max(0, m_links.profile->m_nTimeOut)) : 0;
    if (m_links.readEncryption)
        m_encryption = m_loadedEncryption = m_links.readEncryption();
}

std::string CMiscAdvVal::FormatClientSerial(const ClientSerial &serial)
{
    std::string text = "0x";
    // Two digits and the closing zero.
    char pair[3];
    for (uint8_t b : serial) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

std::string CMiscAdvVal::ParseClientSerial(std::string text, ClientSerial &out)
{
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.erase(0, 2);
    // Padding on the left keeps a short entry's value: "1a2b" becomes "00000000" + "1a2b", which
    // gives the bytes 00 00 00 00 1a 2b. It also guarantees that the pairs read below exist.
    if (text.size() < 12)
        text.insert(0, 12 - text.size(), '0');
    for (size_t i = 0; i < out.size(); ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = high < 0 ? -1 : hexDigit(text[2 * i + 1]);
        // "1f" gives 31, "a?" gives 10 and "?a" gives 0.
        out[i] = uint8_t(high < 0 ? 0 : low < 0 ? high : high * 16 + low);
    }
    return "0x" + text;
}

bool CMiscAdvVal::OnInitDialog()
{
    CSettingsModel &model = m_app.m_model;
    const bool reconnectDisabled = m_app.IsExtOptionOn(ext::kReconnectionDisabled);
    if (reconnectDisabled) {
        m_nReconnect = 2;
        model.m_byReconnect = 2;
    }
    CPropertyPage::OnInitDialog();
    if (auto *sessions = dynamic_cast<UpDownControl *>(GetDlgItem(kMaxSessionsArrows)))
        sessions->setRange(0, 9);
    if (QWidget *serial = GetDlgItem(1043))
        serial->setEnabled(m_bSerialEditable);
    // clicked comes only from the user, not from setChecked, so showEvent has to call
    // enableEncryptionGroup itself after it sets the box.
    if (auto *encrypt = item<QCheckBox>(kEncryptLink))
        QObject::connect(encrypt, &QCheckBox::clicked, this, [this] { enableEncryptionGroup(); });
    // Opening the page with UDP already chosen brings up no warning.
    applyChannelRule(false);
    enable(kReconnectChoices, !reconnectDisabled);
    const bool hostgate = m_app.IsExtOptionOn(0x80000);
    for (int id : kHostgateControls)
        if (QWidget *w = GetDlgItem(id))
            w->setVisible(hostgate);
    return true;
}

// Binds each member to its control. The limits on the numbers are what lets OnOK narrow them to 8
// and 16 bits without loss, so widening a range here means checking the cast there. A radio group
// is bound by its first button and holds an index: for 7004, 0 is UDP and 1 is 7005, TCP.
void CMiscAdvVal::DoDataExchange(DataExchange &dx)
{
    DDX_Text(dx, 1037, m_nMaxSessions);
    DDV_MinMax(dx, 1037, m_nMaxSessions, 1, 8);
    DDX_Check(dx, 1258, m_bDnsFindServer);
    DDX_Check(dx, 1245, m_bQWindowsPreferred);
    DDX_Radio(dx, 1039, m_nReconnect);
    DDX_Text(dx, 1038, m_nPrtOffDelay);
    DDV_MinMax(dx, 1038, m_nPrtOffDelay, 0, 0xFFFF);
    DDX_Text(dx, 1035, m_nClassicPort);
    DDV_MinMax(dx, 1035, m_nClassicPort, 0, 0xFFFF);
    DDX_Text(dx, 1036, m_nNdwmPort);
    DDV_MinMax(dx, 1036, m_nNdwmPort, 0, 0xFFFF);
    DDX_Radio(dx, 7002, m_nDefaultServer);
    DDX_Radio(dx, 7004, m_nChannel);
    DDX_Text(dx, 1044, m_nKeepAliveMinutes);
    // 71582 minutes are 4294920000 ms, just under the 32-bit limit of 4294967295; one minute more
    // would wrap around in OnOK.
    DDV_MinMax(dx, 1044, m_nKeepAliveMinutes, 0, 71582); // what milliseconds hold in 32 bits
    DDX_Text(dx, 1043, m_strClientSerial);
    DDX_Text(dx, kCacheFolder, m_strCacheFolder);
    DDX_Text(dx, kTimeOut, m_nTimeOut);
    DDX_Text(dx, kLocalPhone, m_strLocalPhone);
    DDX_Check(dx, kEncryptLink, m_encryption.enabled);
    DDX_Check(dx, kKeyFromFile, m_encryption.keyFile);
    DDX_Radio(dx, kFirstAlgorithm, kAlgorithms, m_encryption.algorithm);
}

void CMiscAdvVal::showEvent(QShowEvent *event)
{
    // Read before the base call, so that the first showing can be told from a return to the page.
    const bool again = isOpened();
    CPropertyPage::showEvent(event);
    // Back from the encryption page: the group shows what was chosen there.
    if (!again || !m_links.readEncryption)
        return;
    m_encryption = m_links.readEncryption();
    // The members alone do not change what is on screen, so each control is set by hand.
    if (auto *encrypt = item<QCheckBox>(kEncryptLink))
        encrypt->setChecked(m_encryption.enabled);
    if (auto *keyFile = item<QCheckBox>(kKeyFromFile))
        keyFile->setChecked(m_encryption.keyFile);
    if (auto *algorithm = item<QRadioButton>(kFirstAlgorithm + m_encryption.algorithm))
        algorithm->setChecked(true);
    enableEncryptionGroup();
}

// The button gives the choice as it stands on screen, which m_nChannel may not hold yet. Without
// the button the member answers.
int CMiscAdvVal::channelChoice() const
{
    const auto *tcp = item<QRadioButton>(7005);
    return tcp ? (tcp->isChecked() ? 1 : 0) : m_nChannel;
}

void CMiscAdvVal::chooseTcp()
{
    // The member is set even when there is no button, so that channelChoice and a later opening
    // both see TCP.
    m_nChannel = 1;
    if (auto *tcp = item<QRadioButton>(7005)) {
        tcp->setChecked(true);
        applyChannelRule(false);
    }
}

void CMiscAdvVal::OnCommand(int id)
{
    if (id == 7004 || id == 7005)
        applyChannelRule(true);
}

bool CMiscAdvVal::encryptionOn() const
{
    const auto *encrypt = item<QCheckBox>(kEncryptLink);
    // Until the page is opened the box says nothing about the setting, so the member answers.
    return encrypt && isOpened() ? encrypt->isChecked() : m_encryption.enabled;
}

bool CMiscAdvVal::remoteGuiOptionSet() const { return m_links.remoteGuiOptionSet && m_links.remoteGuiOptionSet(); }

void CMiscAdvVal::applyChannelRule(bool warn)
{
    const bool tcp = channelChoice() == 1;
    // Each click on UDP warns again; leaving the page right after does not.
    m_bWarnedEncryption = m_bWarnedRemoteGui = false;
    if (warn && !tcp)
        warnAboutUdp();
    enableEncryptionGroup();
}

// Works in two steps. With TCP and no lock the switch is usable, but while it is unchecked the key
// file and algorithm buttons stay greyed. UDP or the lock greys them all.
void CMiscAdvVal::enableEncryptionGroup()
{
    const bool tcp = channelChoice() == 1, locked = m_app.IsExtOptionOn(ext::kEncrCfgDisabled);
    enable({kEncryptLink}, tcp && !locked);
    enable(kTcpGroup, tcp && !locked && encryptionOn());
}

void CMiscAdvVal::enable(std::initializer_list<int> controls, bool on)
{
    // Ids without a control are skipped, so a page template may leave some out.
    for (int id : controls)
        if (QWidget *w = GetDlgItem(id))
            w->setEnabled(on);
}

bool CMiscAdvVal::OnKillActive()
{
    // When the base class refuses, the encryption page is not handed anything.
    if (!CPropertyPage::OnKillActive())
        return false;
    if (m_links.writeEncryption)
        m_links.writeEncryption(m_encryption);
    // A warning never keeps the user on the page; each is only not given twice.
    if (m_bWarnedEncryption && m_bWarnedRemoteGui) {
        // Both were shown for this choice of UDP, so the page is left without a box. Clearing the
        // flags makes the next departure warn again.
        m_bWarnedEncryption = m_bWarnedRemoteGui = false;
        return true;
    }
    if (channelChoice() == 0)
        warnAboutUdp();
    return true;
}

void CMiscAdvVal::warnAboutUdp()
{
    if (encryptionOn() && !m_bWarnedEncryption) {
        QWSMessageBox(ids::kUdpWithEncryption, msgbox::kOk);
        m_bWarnedEncryption = true;
    }
    if (remoteGuiOptionSet() && !m_bWarnedRemoteGui) {
        QWSMessageBox(ids::kUdpWithRemoteGui, msgbox::kOk);
        m_bWarnedRemoteGui = true;
    }
}

// With a sheet link the choice goes to the encryption page. Without one the model is written only
// on a change: a key file flag without a file name loads as off, and an unconditional write would
// clear that flag in the model.
void CMiscAdvVal::storeEncryption()
{
    if (m_links.writeEncryption) {
        m_links.writeEncryption(m_encryption);
        return;
    }
    if (m_encryption == m_loadedEncryption)
        return;
    CSettingsModel &model = m_app.m_model;
    model.m_bEncryption = m_encryption.enabled;
    model.m_bUseEncrFile = m_encryption.keyFile;
    // The index goes back to the algorithm's number, and a number that is not found keeps the
    // stored name.
    if (const auto *algorithm = session::crypt::findLinkAlgorithm(uint16_t(m_encryption.algorithm + 1)))
        model.m_strEncryptionAlgorithm = std::string(algorithm->name);
}

void CMiscAdvVal::OnOK()
{
    CSettingsModel &model = m_app.m_model;
    if (m_strCacheFolder != m_strLoadedCacheFolder) {
        remotegui::CacheConfig cache = remotegui::CacheConfig::Load();
        // A folder outside the user's own data folder is refused and the old one stays.
        cache.Apply(m_strCacheFolder, m_bCacheOff);
    }
    model.m_byMaxSessions = uint8_t(m_nMaxSessions);
    model.m_wPrtOffDelay = uint16_t(m_nPrtOffDelay);
    model.m_wClassicPort = uint16_t(m_nClassicPort);
    model.m_wNdwmPort = uint16_t(m_nNdwmPort);
    // The option is asked again here, so SKIP is stored whatever m_nReconnect holds.
    model.m_byReconnect = uint8_t(m_app.IsExtOptionOn(ext::kReconnectionDisabled) ? 2 : m_nReconnect);
    model.m_bHostgateDefault = m_nDefaultServer == 0;
    m_app.SetGenOption(gen::kTcpServiceChannel, m_nChannel == 1);
    if (m_nChannel == 0)
        m_app.SetExtOption(0x8, false);
    // A profile never saved, outside a session, takes the default server's port.
    if (session::profile::CProfile *profile = m_links.profile) {
        // An unset connected function counts as not connected.
        if (!(m_links.connected && m_links.connected()) && profile->m_strProfileFile.empty())
            profile->m_wIPPort = uint16_t(m_nDefaultServer == 0 ? m_nClassicPort : m_nNdwmPort);
        if (m_nTimeOut != m_nLoadedTimeOut)
            profile->m_nTimeOut = int32_t(m_nTimeOut);
    }
    storeEncryption();
    if (m_strLocalPhone != m_strLoadedLocalPhone)
        serial::qcom::SetLocalPhone(m_strLocalPhone);
    // The interval is kept in milliseconds: an untouched number of minutes keeps its value.
    if (m_nKeepAliveMinutes != m_nLoadedKeepAliveMinutes)
        model.m_dwKeepAliveMs = m_nKeepAliveMinutes * 60000u;
    if (m_bQWindowsPreferred != m_bLoadedQWindowsPreferred)
        model.SetQWindowsPreferred(m_bQWindowsPreferred, true);
    if (m_bDnsFindServer != m_bLoadedDns)
        model.SetDnsFindServer(m_bDnsFindServer);
    // Everything below concerns the identifier alone; settings stored for both kinds of page
    // belong above this line.
    if (!m_bSerialEditable)
        return;
    ClientSerial serial = model.m_ClientSerial;
    if (m_strClientSerial.empty()) {
        // An emptied field asks for a new identifier. Without the hook the stored one stays.
        if (!model.hooks.makeClientSerial)
            return;
        serial = model.hooks.makeClientSerial();
        m_strClientSerial = FormatClientSerial(serial);
    } else {
        m_strClientSerial = ParseClientSerial(m_strClientSerial, serial);
    }
    // Shows the padded or newly made text in place of what was typed.
    SetDlgItemText(1043, m_strClientSerial);
    // SetClientSerial is called only for different bytes, so retyping the same identifier in
    // capitals does not reach it.
    if (serial != model.m_ClientSerial)
        model.SetClientSerial(serial);
}

} // namespace app::ui
