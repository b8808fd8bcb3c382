// The display settings of a session profile: the terminal font (fixed-pitch families only),
// the screen size, the mode line, keyboard block mode, coupling, the window title, the two
// display mappings and the terminal class. The profile fills the values and applies what
// changed; the dialog itself applies the mappings and the class's colour modes to the
// application.
#pragma once

#include "shell/ui/CGeneralDlg.h"

#include "session/profile/ProfileEditValues.h"

#include <array>
#include <functional>

namespace app {
class COrvexwsAppCore;
}

namespace app::ui {

class CDisplayDialog : public CGeneralDlg {
public:
    // The terminal classes in the order of the choices.
    static constexpr std::array<int16_t, 3> kTerminalClasses = {90, 180, 210};

    // openLook: runs the look dialog; none while a session is connected (the button is greyed).
    CDisplayDialog(COrvexwsAppCore &app, const session::profile::DisplayValues &values, QWidget *parent,
                   std::function<void()> openLook = {});

    // The values as OK left them.
    const session::profile::DisplayValues &values() const { return m_values; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange &dx) override;
    void OnOK() override;
    void OnCommand(int id) override;
    uint32_t helpId() const override { return 0x65; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    COrvexwsAppCore &m_app;
    std::function<void()> m_openLook;
    session::profile::DisplayValues m_values;
    std::string m_face, m_shownFace;
    uint32_t m_cols, m_rows, m_fontSize, m_shownSize = 0;
    int m_modeChoice, m_blockChoice, m_titleChoice, m_classChoice;
};

} // namespace app::ui
