// The special-keys dialog of a profile; see CKeysDialog.h.
#include "shell/ui/CKeysDialog.h"

#include "platform/resources.h"

#include <QComboBox>

#include <span>

namespace app::ui {

namespace {

constexpr HelpPair kKeysHelp[] = {
    {CKeysDialog::kFunctionKey, 0x10000 + CKeysDialog::kFunctionKey},
    {CKeysDialog::kFirstModifier, 0x10000 + CKeysDialog::kFirstModifier},
    {CKeysDialog::kSecondModifier, 0x10000 + CKeysDialog::kSecondModifier},
    {CKeysDialog::kAltKey, 0x10000 + CKeysDialog::kAltKey},
    {CKeysDialog::kF1Key, 0x10000 + CKeysDialog::kF1Key},
    {CKeysDialog::kPrintScreenKey, 0x10000 + CKeysDialog::kPrintScreenKey},
    {0, 0},
};

void fill(QComboBox *combo, std::span<const KeyName> table)
{
    if (!combo)
        return;
    for (const KeyName &key : table) {
        const std::string_view name = platform::resources::text(key.stringId);
        combo->addItem(QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
}

} // namespace

CKeysDialog::CKeysDialog(QWidget *parent) : CGeneralDlg(kTemplate, kKeysHelp, parent) {}

bool CKeysDialog::OnInitDialog()
{
    fill(item<QComboBox>(kFunctionKey), kHotKeys);
    fill(item<QComboBox>(kFirstModifier), kModifierKeys);
    fill(item<QComboBox>(kSecondModifier), kModifierKeys);
    return CGeneralDlg::OnInitDialog();
}

void CKeysDialog::DoDataExchange(DataExchange &dx)
{
    DDX_CBIndex(dx, kFunctionKey, m_nFunctionKey);
    DDX_CBIndex(dx, kFirstModifier, m_nFirstModifier);
    DDX_CBIndex(dx, kSecondModifier, m_nSecondModifier);
    DDX_Check(dx, kAltKey, m_bAltKey);
    DDX_Check(dx, kF1Key, m_bF1Key);
    DDX_Check(dx, kPrintScreenKey, m_bPrintScreenKey);
}

} // namespace app::ui
