// The look dialog: the look of the program's windows and the blue look's two tab choices,
// put on the program at once when it opens and on Apply or OK (every window takes the new
// style), and kept in the settings.
#pragma once

#include "shell/ui/CGeneralDlg.h"

#include "app/settings/AppLook.h"

namespace app {
class CSettingsStore;
}

namespace app::ui {

class CAppLookDlg : public CGeneralDlg {
public:
    // applyOnly: Apply leaves the Cancel button as it is (else it becomes Close).
    CAppLookDlg(CSettingsStore &store, bool applyOnly, QWidget *parent);

    const AppLook &look() const { return m_look; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange &dx) override;
    void OnOK() override;
    void OnCommand(int id) override;

private:
    void applyLook();
    void enableTabChoices();

    CSettingsStore &m_store;
    bool m_applyOnly;
    AppLook m_look;
};

} // namespace app::ui
