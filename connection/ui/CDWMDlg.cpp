// The remote GUI's settings page; see CDWMDlg.h.
#include "connection/ui/CDWMDlg.h"

#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "connection/ui/SessionDialogs.h"
#include "hostfiles/CDwmCache.h"

#include "platform/resources.h"

#include <QCheckBox>
#include <QRadioButton>

namespace connection::ui {

// Edits the remote-GUI settings on copies held in the page's members and writes them back in OnOK,
// so the bound settings stay unchanged until then. The constructor unpacks the multimedia word
// into single flags, and DoDataExchange moves those between members and controls. OnOK packs them
// again in two stages, because a notice and a possible port change depend on some of the bits but
// not on others. The session supplies the mixer state, the two ports and the profile whose port
// may be moved.
CDWMDlg::CDWMDlg(RemoteGuiSettings &settings, DwmPageSession session, QWidget *parent)
    : CTemplateDlg((RegisterSessionDialogs(), kTemplate), parent),
      m_bNewSound(session.mixerPresent && (settings.multimedia & kNewSoundBit)),
      m_bImages(settings.multimedia & kImageBit), m_bDwmSupport(settings.dwmSupport),
      m_bErrorPrompt(!(settings.multimedia & kNoErrorPrompt)),
      m_bWarningPrompt(!(settings.multimedia & kNoWarningPrompt)),
      m_bAutoColumns(settings.multimedia & kAutoDetectCols), m_bCacheOff(settings.cacheDisabled),
      m_nObjects(settings.multimedia & kObjectsMsgBox ? 1 : 0), m_strCachePath(settings.cachePath),
      m_settings(settings), m_session(session)
{}

bool CDWMDlg::AnyOptionSet() const { return m_bNewSound || m_bImages || m_bDwmSupport; }

bool CDWMDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    if (auto *support = item<QCheckBox>(kDwmSupport))
        QObject::connect(support, &QCheckBox::toggled, this, [this] { updateControls(); });
    // The toggled signal comes only with a change, so the starting state has to be applied by
    // hand.
    updateControls();
    return true;
}

void CDWMDlg::updateControls()
{
    auto *support = item<QCheckBox>(kDwmSupport);
    const bool on = support && support->isChecked();
    for (const int id : {kObjectsFirst, kObjectsFirst + 1})
        if (QWidget *w = GetDlgItem(id))
            w->setEnabled(on);
    if (QWidget *sound = GetDlgItem(kNewSound))
        sound->setEnabled(m_session.mixerPresent);
}

void CDWMDlg::DoDataExchange(app::ui::DataExchange &dx)
{
    DDX_Check(dx, kNewSound, m_bNewSound);
    DDX_Check(dx, kImages, m_bImages);
    DDX_Radio(dx, kObjectsFirst, 2, m_nObjects);
    DDX_Check(dx, kDwmSupport, m_bDwmSupport);
    DDX_Text(dx, kCachePath, m_strCachePath);
    DDX_Check(dx, kErrorPrompt, m_bErrorPrompt);
    DDX_Check(dx, kWarningPrompt, m_bWarningPrompt);
    DDX_Check(dx, kAutoColumns, m_bAutoColumns);
    DDX_Check(dx, kCacheOff, m_bCacheOff);
}

// Changes just the field; the settings get the folder when OnOK reads the controls back.
void CDWMDlg::OnCommand(int id)
{
    // The cache's own folder: the cache takes no folder outside the user's data folder.
    if (id == kDefaultCache)
        SetDlgItemText(kCachePath, remotegui::CacheConfig::DefaultFolder().string());
}

bool CDWMDlg::remoteGuiOn(bool dwmSupport, uint32_t word) const
{
    // The sound bit counts only with a mixer: word 2 without one is off, while word 4 is on either
    // way.
    return dwmSupport || (m_session.mixerPresent && (word & kNewSoundBit)) || (word & kImageBit);
}

void CDWMDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    // The old values are kept because the settings are overwritten below, before the comparisons
    // need them.
    const uint32_t oldWord = m_settings.multimedia;
    const bool oldSupport = m_settings.dwmSupport;
    m_settings.cachePath = m_strCachePath;
    m_settings.cacheDisabled = m_bCacheOff;
    m_settings.dwmSupport = m_bDwmSupport;
    // The prompts and column detection take effect at once: only the other bits ask for the
    // next connection.
    uint32_t word = oldWord & ~(kObjectsMsgBox | kNewSoundBit | kImageBit);
    // For example, 0x20000005 is first cut to 0x20000000; sound and images with complete objects
    // then make it 0x20000006. Without a mixer the sound bit is dropped.
    word |= (m_nObjects == 1 ? kObjectsMsgBox : 0) | (m_session.mixerPresent && m_bNewSound ? kNewSoundBit : 0) |
            (m_bImages ? kImageBit : 0);
    // The word still carries the old prompt and column bits here, so changing those alone brings
    // no notice. Merging them in earlier would break that.
    if (word != oldWord || m_bDwmSupport != oldSupport) {
        if (m_session.connected)
            app::QWSMessageBox(app::BoxText(kTakesEffectNextTime), msgbox::kOk);
    }
    // Compares overall use, not single options: clearing support while images stay on moves no
    // port.
    const bool wasOn = remoteGuiOn(oldSupport, oldWord), nowOn = remoteGuiOn(m_bDwmSupport, word);
    session::profile::CProfile *p = m_session.profile;
    if (wasOn != nowOn && p && !p->m_strProfileFile.empty()) {
        // The port in use follows at once; only Yes makes it the profile's stored port.
        const uint16_t port = nowOn ? m_session.ndwmPort : m_session.classicPort;
        p->m_wIPPort = port;
        const std::string question =
            nowOn ? app::fillText(app::BoxText(kPortToQWindows),
                                  {std::to_string(m_session.ndwmPort), std::to_string(m_session.classicPort)})
                  : app::fillText(app::BoxText(kPortToClassic), {std::to_string(m_session.classicPort),
                                                                 std::to_string(m_session.ndwmPort), p->m_strProfileFile});
        if (app::QWSMessageBox(question, msgbox::kYesNo) == msgbox::kIdYes) {
            p->m_wFileIPPort = port;
            // WriteHost returns an error text, empty on success. A failure is shown, but the page
            // still closes with the settings taken.
            if (const std::string error = p->WriteHost(p->m_strProfileFile); !error.empty())
                app::QWSMessageBox(error, msgbox::kOk);
        }
    }
    // The two prompt bits are inverted, set meaning no prompt: both prompts off with column
    // detection on adds 0xB0000000.
    word &= ~(kNoErrorPrompt | kNoWarningPrompt | kAutoDetectCols);
    word |= (m_bErrorPrompt ? 0 : kNoErrorPrompt) | (m_bWarningPrompt ? 0 : kNoWarningPrompt) |
            (m_bAutoColumns ? kAutoDetectCols : 0);
    m_settings.multimedia = word;
    EndDialog(app::ui::IDOK);
}

} // namespace connection::ui
