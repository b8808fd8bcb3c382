/*
 * Builds the question shown before a transfer and hands back the two choices made in it. The
 * constructor fills the read-only figures and both radio rows from its arguments. Button ids carry
 * the choices: the caller's translation number and the rule taken from the options word each
 * select a button, and after the dialog closes the getters turn the checked ids back into the same
 * form. The estimate is a plain function, so it can be used without the dialog.
 */
#include "transfer/ui/CTxQueryDlg.h"

#include "transfer/ReplaceRule.h"

#include "shell/ui/CGeneralDlg.h"
#include "shell/ui/ContextHelp.h"
#include "support/AuxFormat.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace transfer {

namespace {

// Added to the dialog help base to give the context number that the Help button opens.
constexpr unsigned kTemplate = 30726;

QLabel *valueLabel(const QString &text, int id, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("ctl%1").arg(id));
    return label;
}

// Ids in the group count from 0 in the order of the texts, while object names count from firstId:
// three texts from 1128 become ctl1128 to ctl1130 with ids 0 to 2. A checked value outside the ids
// leaves the row without a choice.
QButtonGroup *radioGroup(QGroupBox *box, int firstId, std::initializer_list<QString> texts, int checked)
{
    auto *group = new QButtonGroup(box);
    auto *layout = new QHBoxLayout(box);
    int n = 0;
    for (const QString &text : texts) {
        auto *b = new QRadioButton(text, box);
        b->setObjectName(QStringLiteral("ctl%1").arg(firstId + n));
        group->addButton(b, n);
        layout->addWidget(b);
        b->setChecked(n == checked);
        ++n;
    }
    return group;
}

} // namespace

std::string EstimatedTimeText(uint64_t bytes, uint32_t bitsPerSecond)
{
    // Without a measured rate there is no estimate, and the division below would be by zero.
    if (bitsPerSecond == 0)
        return {};
    // 1,000,000 bytes at 9600 bits per second give 833 whole seconds, shown as 00:13:53. Hours are
    // not wrapped into days, so a long transfer can show more than two hour digits.
    const uint64_t s = bytes * 8 / bitsPerSecond;
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                  static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
    return text;
}

CTxQueryDlg::CTxQueryDlg(unsigned files, uint64_t totalBytes, const std::string &firstPath,
                         const std::string &secondPath, int translation, uint16_t options, uint32_t storedRate,
                         QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Transfer files"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const QFontMetrics fm(font());
    // Cut in the middle to 380 pixels, so a deep folder does not stretch the dialog.
    auto path = [&](const std::string &p) { return fm.elidedText(QString::fromStdString(p), Qt::ElideMiddle, 380); };
    form->addRow(tr("Files:"), valueLabel(QString::number(files), 1110, this));
    form->addRow(tr("Size:"), valueLabel(QString::fromStdString(FormatSize("Bytes", totalBytes, 0, true)), 1111, this));
    form->addRow(tr("Estimated time:"),
                 valueLabel(QString::fromStdString(EstimatedTimeText(totalBytes, storedRate)), 1112, this));
    form->addRow(tr("From:"), valueLabel(path(firstPath), 1109, this));
    form->addRow(tr("To:"), valueLabel(path(secondPath), 1108, this));
    layout->addLayout(form);

    auto *translationBox = new QGroupBox(tr("Text translation"), this);
    m_translation = radioGroup(translationBox, 20168, {tr("None"), tr("DOS"), tr("Windows")}, translation);
    layout->addWidget(translationBox);
    auto *ruleBox = new QGroupBox(tr("Existing targets"), this);
    // The order of the texts must match the rule numbers of TargetRuleOf, and of TargetFlagsOf on
    // the way back.
    m_rule = radioGroup(ruleBox, 1128, {tr("Skip"), tr("Replace"), tr("Ask")}, TargetRuleOf(options));
    layout->addWidget(ruleBox);

    auto *buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("ctl1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("ctl2");
    buttons->button(QDialogButtonBox::Help)->setObjectName("ctl9");
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [] { app::ui::WinHelp(app::ui::HelpCommand::Context, app::ui::kDialogHelpBase + kTemplate); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

uint16_t CTxQueryDlg::GetTargetFlags() const { return TargetFlagsOf(m_rule->checkedId()); }

int CTxQueryDlg::translation() const { return m_translation->checkedId(); }

} // namespace transfer
