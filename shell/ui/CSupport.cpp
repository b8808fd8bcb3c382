// The supported link kinds; see CSupport.h.
#include "shell/ui/CSupport.h"

namespace app::ui {

CSupport::CSupport(bool network, bool serial, int inUse, QWidget *parent)
    : CTemplateDlg(kTemplate, parent), m_bNetwork(network), m_bSerial(serial), m_inUse(inUse)
{}

bool CSupport::OnInitDialog()
{
    if (QWidget *check = GetDlgItem(m_inUse))
        check->setEnabled(false);
    return CTemplateDlg::OnInitDialog();
}

void CSupport::DoDataExchange(DataExchange &dx)
{
    DDX_Check(dx, kNetwork, m_bNetwork);
    DDX_Check(dx, kSerial, m_bSerial);
}

} // namespace app::ui
