// The one-field input dialog; see CGenInput.h.
#include "shell/ui/CGenInput.h"

namespace app::ui {

// Asks for a single number or a single line of text with one class for both forms. The constructor
// chosen sets the starting value and default template, OnInitDialog puts the texts in place, and
// the caller reads m_nValue or m_strText afterwards.
CGenInput::CGenInput(int16_t value, std::string caption, std::string prompt, std::string label, unsigned templateId,
                     QWidget *parent)
    : CTemplateDlg(templateId, parent), m_nValue(value), m_strCaption(std::move(caption)),
      m_strPrompt(std::move(prompt)), m_strLabel(std::move(label))
{}

CGenInput::CGenInput(std::string text, std::string caption, std::string prompt, std::string label, unsigned templateId,
                     QWidget *parent)
    : CTemplateDlg(templateId, parent), m_strText(std::move(text)), m_strCaption(std::move(caption)),
      m_strPrompt(std::move(prompt)), m_strLabel(std::move(label))
{}

void CGenInput::DoDataExchange(DataExchange &dx)
{
    // Both values are exchanged in either form, although each default template has only one of the
    // two fields.
    DDX_Text(dx, kValue, m_nValue);
    DDX_Text(dx, kText, m_strText);
}

bool CGenInput::OnInitDialog()
{
    // The base class goes first, so the caption, texts and focus set below are not overridden by
    // its set-up.
    CTemplateDlg::OnInitDialog();
    setWindowTitle(QString::fromStdString(m_strCaption));
    SetDlgItemText(kPrompt, m_strPrompt);
    SetDlgItemText(kLabel, m_strLabel);
    // A template with both fields ends with the text field focused.
    for (const int id : {kValue, kText})
        if (QWidget *field = GetDlgItem(id))
            field->setFocus();
    return true;
}

} // namespace app::ui
