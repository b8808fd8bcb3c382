// The user's own list of modems: each a name that phone book entries call it by, its serial
// device, an extra init string and the line's speed. Works on a copy; modems() is what OK left.
#pragma once

#include "serial/modem/ModemDevice.h"

#include "shell/ui/CGeneralDlg.h"

#include <vector>

namespace serial::modem::ui {

class CModemsDlg : public app::ui::CGeneralDlg {
public:
    static constexpr unsigned kTemplate = 30760;
    static constexpr int kList = 1300, kName = 1301, kDevice = 1302, kInit = 1303, kSpeed = 1304, kAdd = 1310,
                         kRemove = 1311;

    explicit CModemsDlg(std::vector<ModemDevice> modems, QWidget *parent = nullptr);
    const std::vector<ModemDevice> &modems() const { return m_modems; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCommand(int id) override;

private:
    // The fields into the modem shown; false (with the reason shown) when it cannot be kept.
    bool takeFields();
    void show(int row);
    void fillList();

    std::vector<ModemDevice> m_modems;
    int m_current = -1;
};

} // namespace serial::modem::ui
