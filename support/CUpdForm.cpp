// The update form; see CUpdForm.h.
#include "support/CUpdForm.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CUpdForm::CUpdForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Update Form");
    setMinimumWidth(380);
    auto *form = new QFormLayout;
    const char *labels[] = {"Name", "Company Name", "Email Address:", "City", "Country"};
    for (int i = 0; i < 5; ++i) {
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setMaxLength(259);
        form->addRow(labels[i], m_edits[i]);
        connect(m_edits[i], &QLineEdit::textChanged, this, [this] { Ready2Submit(); });
    }
    auto *buttons = new QDialogButtonBox(this);
    m_submit = buttons->addButton("Submit", QDialogButtonBox::AcceptRole);
    m_submit->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // What the request carries besides the form, said before the user submits it.
    auto *sent = new QLabel("Submit sends these entries to the maker with this computer's disk serial, "
                            "network address and description, the newest, last and most used hosts "
                            "of your recent connections, and the products to be downloaded.",
                            this);
    sent->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(sent);
    layout->addWidget(buttons);
    Ready2Submit();
}

void CUpdForm::SetData(const support::web::ContactData &d)
{
    const std::string *values[] = {&d.name, &d.company, &d.email, &d.city, &d.country};
    for (int i = 0; i < 5; ++i)
        m_edits[i]->setText(QString::fromStdString(*values[i]));
}

support::web::ContactData CUpdForm::GetData() const
{
    auto text = [this](int i) { return m_edits[i]->text().trimmed().toStdString(); };
    return {text(2), text(0), text(1), text(3), text(4)};
}

bool CUpdForm::Ready2Submit()
{
    const support::web::ContactData d = GetData();
    const bool ready = !d.name.empty() && !d.company.empty() && !d.city.empty() && !d.country.empty();
    m_submit->setEnabled(ready);
    return ready;
}
