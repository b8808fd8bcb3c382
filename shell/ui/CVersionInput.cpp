// The version dialog; see CVersionInput.h.
#include "shell/ui/CVersionInput.h"

#include "shell/ui/DialogStrings.h"

#include "platform/resources.h"

namespace app::ui {

namespace {
// Adds a second number to the one-number input dialog: the base class handles the version, and
// this class the compatibility number, exchanged after the base's own field.
std::string resText(unsigned id) { return std::string(platform::resources::text(id)); }
} // namespace

// The compatibility number is held signed for the exchange and cast back on reading: 65535 is kept
// as -1, and compat() returns 65535 again.
CVersionInput::CVersionInput(uint16_t version, uint16_t compat, QWidget *parent)
    : CGenInput(int16_t(version), "QWS Version", (RegisterDialogStrings(), resText(ids::kVersionPrompt)),
                resText(ids::kReportedVersion) + ":", kTemplate, parent),
      m_nCompat(int16_t(compat))
{}

void CVersionInput::DoDataExchange(DataExchange &dx)
{
    CGenInput::DoDataExchange(dx);
    DDX_Text(dx, kCompat, m_nCompat);
}

bool CVersionInput::OnInitDialog()
{
    CGenInput::OnInitDialog();
    SetDlgItemText(kCompatLabel, resText(ids::kCompatibilityVersion) + ":");
    if (QWidget *field = GetDlgItem(kValue))
        field->setFocus();
    return true;
}

} // namespace app::ui
