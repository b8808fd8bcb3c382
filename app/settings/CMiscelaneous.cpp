// The preferences sheet; see CMiscelaneous.h.
#include "app/settings/CMiscelaneous.h"

#include "shell/COrvexwsAppCore.h"
#include "app/widgets/CJXSideBannerWnd.h"
#include "app/widgets/DialogBanner.h"
#include "app/settings/SettingsStrings.h"

#include "platform/resources.h"
#include "hostfiles/CDwmCache.h"
#include "session/crypt/link_algorithm.h"
#include "session/profile/CProfile.h"

#include <QVBoxLayout>

#include <algorithm>
#include <sstream>

namespace app::ui {

namespace {

// Every application value the sheet can change, as one text to compare.
std::string snapshotOf(const COrvexwsAppCore &app)
{
    const CSettingsModel &m = app.m_model;
    // A setting missing from this list can change without OnSheetOK noticing it through the
    // snapshot. Encryption and the time-out are left out because they are compared there
    // separately. The separators keep neighbours apart, so 1 and 23 do not read like 12 and 3, and
    // the int casts print byte values as numbers, not as characters.
    std::ostringstream out;
    out << m.m_bMessages << '|' << m.m_bMouse << '|' << app.m_dwGenOptions << '|' << app.m_dwExtOptions << '|'
        << app.m_wLinkTypes << '|' << m.m_wCharPacing << '|' << app.m_settings.m_strQpfPath << '|'
        << app.m_settings.m_strScrPath << '|' << m.m_ftx.dosWd << '|' << m.m_ftx.orvexWd << '|' << app.m_dwMMOptions
        << '|' << m.m_bDwmSupport << '|' << int(m.m_byMaxSessions) << '|' << int(m.m_byReconnect) << '|'
        << m.m_wClassicPort << '|' << m.m_wNdwmPort << '|' << m.m_bHostgateDefault << '|' << m.m_wPrtOffDelay << '|'
        << m.m_dwKeepAliveMs;
    return out.str();
}

// Page numbers are given as if the remote-GUI page were there. Without it the later ones move up
// by one, so 3 becomes 2, and a request for the missing page itself opens the first.
int presentPage(int page, bool remoteGuiPage)
{
    if (remoteGuiPage || page == CMiscelaneous::kGeneral)
        return page;
    return page == CMiscelaneous::kRemoteGui ? 0 : page - 1;
}

// The encryption page edits this copy, not the model; OnSheetOK carries it back.
connection::ui::EncryptionSettings encryptionOf(const CSettingsModel &m)
{
    return {m.m_bEncryption, m.m_strEncryptionAlgorithm, m.m_bUseEncrFile, m.m_strEncryptionFile,
            m.m_strOrvexEncrFilePath};
}

connection::ui::RemoteGuiSettings remoteGuiOf(const COrvexwsAppCore &app)
{
    const remotegui::CacheConfig cache = remotegui::CacheConfig::Load();
    return {app.m_model.m_bDwmSupport, app.m_dwMMOptions, cache.folder.string(), cache.disabled};
}

} // namespace

// Builds the pages first and connects them afterwards, because the links call into pages that must
// already exist. The settings records, the time-out and the snapshot are taken here, before any
// editing, for OnSheetOK to compare with. The profile is not copied: the pages work on the
// caller's object, which must outlive the sheet.
CMiscelaneous::CMiscelaneous(unsigned captionId, COrvexwsAppCore &app, QWidget *parent, int firstPage,
                             session::profile::CProfile *profile, std::function<bool()> connected,
                             connection::ui::EncrCfgSession encryptionSession)
    : CPropertySheet((RegisterSettingsStrings(), std::string(platform::resources::text(captionId))), parent),
      m_app(app), m_general(app), m_folders(app), m_advanced(tpl::kAdvancedValues, false, app),
      m_remoteGuiSettings(remoteGuiOf(app)), m_encryptionSettings(encryptionOf(app.m_model)),
      m_remoteGuiLoaded(m_remoteGuiSettings), m_profile(profile), m_loadedTimeOut(profile ? profile->m_nTimeOut : 0),
      m_snapshot(snapshotOf(app))
{
    AddPage(&m_general);
    const bool remoteGuiPage = app.IsExtOptionOn(ext::kDwmSupport);
    if (remoteGuiPage) {
        connection::ui::DwmPageSession dwm;
        dwm.profile = profile;
        dwm.classicPort = app.m_model.m_wClassicPort;
        dwm.ndwmPort = app.m_model.m_wNdwmPort;
        auto dialog = std::make_unique<connection::ui::CDWMDlg>(m_remoteGuiSettings, dwm);
        // The plain pointer is taken before ownership moves into the EmbeddedPage, and it is good
        // only as long as that page lives.
        m_remoteGuiPage = dialog.get();
        m_remoteGui = std::make_unique<EmbeddedPage>(std::move(dialog));
        AddPage(m_remoteGui.get());
    }
    AddPage(&m_folders);
    AddPage(&m_advanced);
    auto encryption = std::make_unique<connection::ui::CEncrCfg>(
        m_encryptionSettings, app.IsExtOptionOn(ext::kEncrCfgDisabled), std::move(encryptionSession));
    m_encryptionPage = encryption.get();
    m_encryption = std::make_unique<EmbeddedPage>(std::move(encryption));
    // The sheet's OK lets every opened page go; only the page the user leaves asks.
    m_encryption->SetLeaveHook([this] {
        // The encryption page is told whether the channel is UDP, and a true answer from it
        // switches the advanced values page to TCP.
        if (GetActivePage() == m_encryption.get() && m_encryptionPage->OnKillActive(GetAdvChoice() == 0))
            SetAdvChoice();
    });
    AddPage(m_encryption.get());
    AdvValLinks links;
    links.readEncryption = [this] {
        const connection::ui::CEncrCfg &page = *m_encryptionPage;
        // A negative algorithm index, which has no button, is passed on as the first one.
        return LinkEncryptionChoice{page.m_bEnable, page.m_bUseKeyFile, std::max(0, page.m_nAlgorithm)};
    };
    links.writeEncryption = [this](const LinkEncryptionChoice &choice) {
        // The page object gets the choice in either case, so that it shows it when opened later.
        m_encryptionPage->TakeLinkChoice(choice.enabled, choice.keyFile, choice.algorithm);
        // The encryption page stores its choice when it was opened; else it goes to the record.
        const connection::ui::EncryptionSettings &record = m_encryptionSettings;
        const LinkEncryptionChoice recorded{record.m_bEncryption,
                                            record.m_bUseEncrFile && !record.m_strEncryptionFile.empty(),
                                            int(connection::ui::algorithmOfName(record.m_strEncryptionAlgorithm)) - 1};
        // Comparing first keeps an untouched choice from clearing a key file flag that has no file
        // name, which counts as off in recorded.
        if (!m_encryption->isOpened() && choice != recorded) {
            m_encryptionSettings.m_bEncryption = choice.enabled;
            m_encryptionSettings.m_bUseEncrFile = choice.keyFile;
            if (const auto *algorithm = session::crypt::findLinkAlgorithm(uint16_t(choice.algorithm + 1)))
                m_encryptionSettings.m_strEncryptionAlgorithm = std::string(algorithm->name);
        }
    };
    // Without the remote-GUI page no such option counts as set, so its UDP warning stays away.
    links.remoteGuiOptionSet = [this] { return m_remoteGuiPage && m_remoteGuiPage->AnyOptionSet(); };
    links.profile = profile;
    links.connected = std::move(connected);
    // setLinks calls readEncryption at once, so m_encryptionPage has to be set by now.
    m_advanced.setLinks(std::move(links));
    SetActivePage(presentPage(firstPage, remoteGuiPage));
}

CMiscelaneous::~CMiscelaneous() = default;

void CMiscelaneous::SetAdvChoice()
{
    m_advanced.chooseTcp();
    // An opened page stores the channel through its own OnOK. For an unopened one this flag makes
    // OnSheetOK store it.
    m_bTcpChosen = !m_advanced.isOpened();
}

void CMiscelaneous::showEvent(QShowEvent *event)
{
    // Done once only, since each further pass would add the banner's height to the top margin
    // again.
    if (!m_bannered) {
        m_bannered = true;
        // The banner takes the top edge; the pages and buttons move below it.
        AttachTopBanner(this, ids::kPreferencesTitle, QStyle::SP_FileDialogDetailedView);
        QMargins margins = layout()->contentsMargins();
        margins.setTop(margins.top() + banner::kExtent);
        layout()->setContentsMargins(margins);
    }
    CPropertySheet::showEvent(event);
}

void CMiscelaneous::OnSheetOK()
{
    // The pages of the other subsystems stored into their own records: back into the program.
    CSettingsModel &m = m_app.m_model;
    // Has to be worked out before the assignments below, after which both sides are equal.
    const bool encryptionChanged = m.m_bEncryption != m_encryptionSettings.m_bEncryption ||
                                   m.m_strEncryptionAlgorithm != m_encryptionSettings.m_strEncryptionAlgorithm ||
                                   m.m_bUseEncrFile != m_encryptionSettings.m_bUseEncrFile ||
                                   m.m_strEncryptionFile != m_encryptionSettings.m_strEncryptionFile ||
                                   m.m_strOrvexEncrFilePath != m_encryptionSettings.m_strOrvexEncrFilePath;
    m.m_bEncryption = m_encryptionSettings.m_bEncryption;
    m.m_strEncryptionAlgorithm = m_encryptionSettings.m_strEncryptionAlgorithm;
    m.m_bUseEncrFile = m_encryptionSettings.m_bUseEncrFile;
    m.m_strEncryptionFile = m_encryptionSettings.m_strEncryptionFile;
    m.m_strOrvexEncrFilePath = m_encryptionSettings.m_strOrvexEncrFilePath;
    // When the page was never opened, its record still holds the values read at construction, and
    // writing them back could undo a change made since.
    if (m_remoteGui && m_remoteGui->isOpened()) {
        m.m_bDwmSupport = m_remoteGuiSettings.dwmSupport;
        m_app.m_dwMMOptions = m_remoteGuiSettings.multimedia;
        remotegui::CacheConfig cache = remotegui::CacheConfig::Load();
        // The comparison is with the values read at construction, so a page that was opened but
        // left as it was does not touch the cache settings.
        if (m_remoteGuiLoaded.cachePath != m_remoteGuiSettings.cachePath ||
            m_remoteGuiLoaded.cacheDisabled != m_remoteGuiSettings.cacheDisabled) {
            // A folder outside the user's own data folder is refused and the old one stays;
            // the switch is kept either way.
            cache.Apply(m_remoteGuiSettings.cachePath, m_remoteGuiSettings.cacheDisabled);
            cache.Save();
        }
    }
    // The advanced values page stores its channel only when it was opened.
    if (m_bTcpChosen && !m_advanced.isOpened())
        m_app.SetGenOption(gen::kTcpServiceChannel, true);
    const bool timeOutChanged = m_profile && m_profile->m_nTimeOut != m_loadedTimeOut;
    // Comes last, because the snapshot must see every value written above, the channel included.
    m_bChanged = snapshotOf(m_app) != m_snapshot || encryptionChanged || timeOutChanged;
}

} // namespace app::ui
