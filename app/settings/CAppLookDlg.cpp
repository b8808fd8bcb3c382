// The look dialog; see CAppLookDlg.h.
#include "app/settings/CAppLookDlg.h"

#include "app/widgets/CJXSideBannerWnd.h"
#include "app/widgets/DialogBanner.h"
#include "app/settings/SettingsStrings.h"

#include "platform/resources.h"

#include <QPushButton>

#include <algorithm>
#include <iterator>

namespace app::ui {

namespace {

// Edits a copy of the stored look and puts it on the running program. Clicking a look only reads
// the controls and greys or frees the tab choices; applyLook does the real work, on opening, on
// Apply and on OK, by reading the controls, setting the style and saving the settings.
constexpr int kFirstLook = 9612, kNotebookTabs = 9616, kDockTabColors = 9617, kApply = 9620;
// Listed one by one because 9616 and 9617, the two tab choices, lie between the looks.
constexpr int kLookChoices[] = {9612, 9613, 9614, 9615, 9618};

} // namespace

CAppLookDlg::CAppLookDlg(CSettingsStore &store, bool applyOnly, QWidget *parent)
    : CGeneralDlg((RegisterSettingsStrings(), tpl::kAppLook), {}, parent), m_store(store),
      m_applyOnly(applyOnly), m_look(ReadAppLook(store))
{}

bool CAppLookDlg::OnInitDialog()
{
    CGeneralDlg::OnInitDialog();
    CJXSideBannerWnd *banner = AttachTopBanner(this, ids::kAppLookCaption, QStyle::SP_DesktopIcon);
    banner->SetTitle("ORVEX WorkStation");
    banner->SetCaption(std::string(platform::resources::text(ids::kAppLookCaption)));
    enableTabChoices();
    applyLook();
    return true;
}

void CAppLookDlg::DoDataExchange(DataExchange &dx)
{
    DDX_Radio(dx, kFirstLook, m_look.look);
    DDX_Check(dx, kNotebookTabs, m_look.notebookTabs);
    DDX_Check(dx, kDockTabColors, m_look.dockTabColors);
}

void CAppLookDlg::enableTabChoices()
{
    const bool blue = m_look.look == AppLook::kBlue;
    for (const int id : {kNotebookTabs, kDockTabColors})
        if (QWidget *choice = GetDlgItem(id))
            choice->setEnabled(blue);
}

// Reads the controls first, so that the program and the store both get what is shown.
void CAppLookDlg::applyLook()
{
    UpdateData(true);
    ApplyAppLook(m_look.look);
    WriteAppLook(m_store, m_look);
}

void CAppLookDlg::OnCommand(int id)
{
    if (std::find(std::begin(kLookChoices), std::end(kLookChoices), id) != std::end(kLookChoices)) {
        // The new choice must reach m_look before enableTabChoices tests it.
        UpdateData(true);
        enableTabChoices();
        return;
    }
    if (id == kApply) {
        applyLook();
        // What was applied is already saved and Cancel no longer takes it back, so the button is
        // renamed.
        if (!m_applyOnly)
            if (auto *cancel = item<QPushButton>(IDCANCEL))
                cancel->setText(tr("Close"));
        return;
    }
    CGeneralDlg::OnCommand(id);
}

void CAppLookDlg::OnOK()
{
    applyLook();
    EndDialog(IDOK);
}

} // namespace app::ui
