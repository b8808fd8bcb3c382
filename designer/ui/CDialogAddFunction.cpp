// The add-handler dialog.
#include "designer/ui/CDialogAddFunction.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace designer::ui {

CDialogAddFunction::CDialogAddFunction(QWidget *parent, const std::string &proposed, const std::string &eventName,
                                       const std::string &itemText)
    : QDialog(parent), m_name(new QLineEdit(QString::fromStdString(proposed), this))
{
    setObjectName(QStringLiteral("AddFunction"));
    setWindowTitle(QStringLiteral("Add Handler"));
    auto readOnly = [this](const std::string &text) {
        auto *edit = new QLineEdit(QString::fromStdString(text), this);
        edit->setReadOnly(true);
        return edit;
    };
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("&Handler:"), m_name);
    layout->addRow(QStringLiteral("Event:"), readOnly(eventName));
    layout->addRow(QStringLiteral("Item:"), readOnly(itemText));
    layout->addRow(buttons);
    m_name->selectAll();
}

std::string CDialogAddFunction::handlerName() const { return m_name->text().toStdString(); }

} // namespace designer::ui
