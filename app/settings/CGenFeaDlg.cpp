// The general features page; see CGenFeaDlg.h.
#include "app/settings/CGenFeaDlg.h"

#include "shell/COrvexwsAppCore.h"
#include "app/settings/ComsToExplore.h"
#include "app/settings/SettingsStrings.h"

#include "support/CMsgDlg.h"

#include <QCheckBox>

namespace app::ui {

// Copies settings from the application into plain members, lets the controls edit those, and
// writes them back in OnOK. The members come from several places: the model, the option bits, the
// link mask and the separate store of ports to probe. OnOK does no exchange of its own, so
// DoDataExchange must have filled the members before it runs.
CGenFeaDlg::CGenFeaDlg(COrvexwsAppCore &app) : CPropertyPage((RegisterSettingsStrings(), tpl::kGeneralPage)), m_app(app)
{
    const CSettingsModel &model = app.m_model;
    m_bMessages = model.m_bMessages;
    m_bMouse = model.m_bMouse;
    m_bZmBatch = app.IsGenOptionOn(gen::kZmBatch);
    m_bAutoSave = app.IsGenOptionOn(gen::kAutoSaveCfgIni);
    m_bTrailingBlanks = app.IsGenOptionOn(gen::kCopyTrailingBlanks);
    m_bNetwork = (app.m_wLinkTypes & link::kNetwork) != 0;
    m_bSerial = (app.m_wLinkTypes & link::kSerial) != 0;
    m_nPacing = model.m_wCharPacing;
    m_nComsToExplore = GetComsToExplore();
    // Two option bits become three choices. Without kHCopySofted the choice is 0, whatever
    // kOldSoftHCopy says.
    m_nHardCopy = !app.IsGenOptionOn(gen::kHCopySofted) ? 0 : app.IsGenOptionOn(gen::kOldSoftHCopy) ? 2 : 1;
}

bool CGenFeaDlg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The ports to probe matter only while serial links are allowed.
    if (auto *serialLinks = item<QCheckBox>(kSerialLinks)) {
        const auto follow = [this](bool on) {
            for (int id : {kComsToExplore, kComsToExploreLabel})
                if (QWidget *w = GetDlgItem(id))
                    w->setEnabled(on);
        };
        // The signal reports only later changes, so the starting state is set by hand.
        follow(serialLinks->isChecked());
        connect(serialLinks, &QCheckBox::toggled, this, follow);
    }
    return true;
}

void CGenFeaDlg::DoDataExchange(DataExchange &dx)
{
    DDX_Check(dx, 20001, m_bMessages);
    DDX_Check(dx, 20002, m_bMouse);
    DDX_Check(dx, 20005, m_bZmBatch);
    DDX_Check(dx, 20006, m_bAutoSave);
    DDX_Text(dx, 20012, m_nPacing);
    // Pacing outside 0 to 100 is refused here, so OnOK stores it without a further check.
    DDV_MinMax(dx, 20012, m_nPacing, 0, 100);
    DDX_Check(dx, 20009, m_bNetwork);
    DDX_Check(dx, kSerialLinks, m_bSerial);
    DDX_Text(dx, kComsToExplore, m_nComsToExplore);
    DDV_MinMax(dx, kComsToExplore, m_nComsToExplore, 0, 40);
    DDX_Radio(dx, 1039, m_nHardCopy);
    DDX_Check(dx, 20015, m_bTrailingBlanks);
}

void CGenFeaDlg::OnOK()
{
    SetComsToExplore(m_nComsToExplore);
    // The reverse of the constructor's mapping: 0 clears both bits, 1 sets only the first, and 2
    // sets both.
    m_app.SetGenOption(gen::kHCopySofted, m_nHardCopy >= 1);
    m_app.SetGenOption(gen::kOldSoftHCopy, m_nHardCopy == 2);
    m_app.SetGenOption(gen::kCopyTrailingBlanks, m_bTrailingBlanks);
    m_app.SetGenOption(gen::kAutoSaveCfgIni, m_bAutoSave);
    m_app.SetGenOption(gen::kZmBatch, m_bZmBatch);
    CSettingsModel &model = m_app.m_model;
    model.m_bMessages = m_bMessages;
    // The model keeps the choice, and this call also makes it count for message dialogs in the
    // running program.
    CMsgDlg::EnableMsgs(m_bMessages);
    model.m_bMouse = m_bMouse;
    model.m_wCharPacing = m_nPacing;
    // The socket layer starts with the first connection; unchecking never stops a running one.
    uint16_t &links = m_app.m_wLinkTypes;
    // Only the one link bit is set or cleared; other link kinds in the mask are kept. The cast is
    // needed because the bit operations widen the 16-bit value to int.
    links = uint16_t(m_bNetwork ? links | link::kNetwork : links & ~link::kNetwork);
    links = uint16_t(m_bSerial ? links | link::kSerial : links & ~link::kSerial);
}

} // namespace app::ui
