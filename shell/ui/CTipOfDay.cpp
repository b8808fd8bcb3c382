// The message dialog tied to a bit of a flags word; see CTipOfDay.h.
#include "shell/ui/CTipOfDay.h"

#include "shell/ui/VersionString.h"

#include <QCheckBox>

namespace app::ui {

// Ties a check box to one bit: the constructor turns the bit into the box's state and a suppressed
// mark, DoModal skips the window on that mark unless forced, and the destructor turns the box's
// state back into the bit. Plain or inverted, a clear bit means suppressed. Without a flags word
// the box counts as unticked, which suppresses a plain dialog but not an inverted one.
CTipOfDay::CTipOfDay(std::string message, uint32_t *flags, uint32_t bitMask, bool forced, std::string checkText,
                     bool inverted, std::string caption, unsigned templateId, QWidget *parent)
    : CTemplateDlg(templateId, parent), m_strMessage(std::move(message)), m_strCaption(std::move(caption)),
      m_strCheckText(std::move(checkText)), m_pFlags(flags), m_dwMask(bitMask), m_bForced(forced), m_bInverted(inverted)
{
    if (m_pFlags) {
        const bool bitSet = (*m_pFlags & m_dwMask) != 0;
        m_bChecked = m_bInverted ? !bitSet : bitSet;
    }
    m_bSuppressed = m_bInverted ? m_bChecked : !m_bChecked;
}

CTipOfDay::~CTipOfDay()
{
    if (!m_pFlags)
        return;
    // Runs even when no window was shown; the bit then gets the value it was read with. Inverted
    // and ticked, true != true fails and the bit is cleared.
    if (m_bChecked != m_bInverted)
        *m_pFlags |= m_dwMask;
    else
        *m_pFlags &= ~m_dwMask;
}

int CTipOfDay::DoModal()
{
    if (!m_bForced && m_bSuppressed)
        return IDOK;
    return CTemplateDlg::DoModal();
}

bool CTipOfDay::OnInitDialog()
{
    if (!m_strCaption.empty())
        setWindowTitle(QString::fromStdString(m_strCaption));
    std::string text;
    GetVersionString(text, true);
    SetDlgItemText(kMessage, text + "\n" + m_strMessage);
    // Comes after the text is set, since the growth is measured from it.
    GrowLabelToText(kMessage);
    if (auto *box = item<QCheckBox>(kCheck)) {
        if (!m_pFlags) {
            box->hide();
            box->setEnabled(false);
        }
        if (!m_strCheckText.empty())
            box->setText(QString::fromStdString(m_strCheckText));
    }
    CTemplateDlg::OnInitDialog();
    CloseAfterDialogTimeout("\nCServerFailed() TIMEOUT !!!!!");
    return true;
}

void CTipOfDay::DoDataExchange(DataExchange &dx) { DDX_Check(dx, kCheck, m_bChecked); }

} // namespace app::ui
