// Which link kinds the program supports (network, serial): bits 2 and 1 of the application's
// link types. While connected, the kind in use cannot be switched off.
#pragma once

#include "shell/ui/CTemplateDlg.h"

namespace app::ui {

class CSupport : public CTemplateDlg {
public:
    static constexpr unsigned kTemplate = 188;
    static constexpr int kNetwork = 20009, kSerial = 20010;

    // inUse: the link kind of a connected session (kNetwork or kSerial), 0 when none.
    CSupport(bool network, bool serial, int inUse = 0, QWidget *parent = nullptr);

    int m_bNetwork, m_bSerial;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange &dx) override;

private:
    int m_inUse;
};

} // namespace app::ui
