/*
 * Edits the modem settings held in the configuration block of a device record. OnInitDialog
 * decodes the block into members, DoDataExchange moves them to and from the controls, and OnOK
 * writes them back into the dialog's own copy of the record, which the caller fetches with
 * record().
 */
#include "serial/modem/ui/CModemPropertiesDlg.h"

#include "serial/modem/ModemConfig.h"
#include "serial/modem/ui/ModemDialogs.h"

#include "shell/QWSMessageBox.h"

#include <algorithm>

namespace serial::modem::ui {
namespace {

constexpr app::ui::HelpPair kHelpIds[] = {{CModemPropertiesDlg::kSetupTime, 0}};

} // namespace

// The comma expression registers the templates before the base class receives kTemplate; the
// constructor's body would be too late.
CModemPropertiesDlg::CModemPropertiesDlg(phonebook::DeviceRecord record, QWidget *parent)
    : CGeneralDlg((RegisterModemDialogs(), kTemplate), kHelpIds, parent), m_record(std::move(record))
{
}

bool CModemPropertiesDlg::OnInitDialog()
{
    const MODEMSETTINGS s = GetModemCfg(m_record.config).value_or(MODEMSETTINGS{});
    m_setupTime = s.dwCallSetupFailTimer;
    m_inactivity = s.dwInactivityTimeout;
    // Larger stored values are cut to the last choice, so that the index always has a radio
    // button.
    m_volume = int(std::min(s.dwSpeakerVolume, MDMVOL_HIGH));
    m_mode = int(std::min(s.dwSpeakerMode, MDMSPKR_CALLSETUP));
    return CGeneralDlg::OnInitDialog();
}

void CModemPropertiesDlg::DoDataExchange(app::ui::DataExchange &dx)
{
    DDX_Text(dx, kSetupTime, m_setupTime);
    DDV_MinMax(dx, kSetupTime, m_setupTime, 1, 255);
    DDX_Text(dx, kInactivity, m_inactivity);
    DDV_MinMax(dx, kInactivity, m_inactivity, 0, 65535);
    DDX_Radio(dx, kFirstVolume, 3, m_volume);
    DDX_Radio(dx, kFirstMode, 4, m_mode);
}

void CModemPropertiesDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    // The block is decoded again so that settings without a control here keep their values.
    MODEMSETTINGS s = GetModemCfg(m_record.config).value_or(MODEMSETTINGS{});
    s.dwCallSetupFailTimer = m_setupTime;
    s.dwInactivityTimeout = m_inactivity;
    s.dwSpeakerVolume = uint32_t(m_volume);
    s.dwSpeakerMode = uint32_t(m_mode);
    if (m_record.config.empty()) {
        m_record.config = NewDevConfig(s);
    } else if (!SetModemCfg(m_record.config, s)) {
        // Another program's block without room for them: it stays as it is.
        app::QWSMessageBox("The modem's configuration holds no settings this program can change; it is kept as it is.",
                           msgbox::kOk);
    }
    EndDialog(app::ui::IDOK);
}

} // namespace serial::modem::ui
