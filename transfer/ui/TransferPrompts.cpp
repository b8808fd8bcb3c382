/*
 * Puts the questions of a transfer to the user as modal boxes over m_parent and returns the
 * answers as plain values. All but the replace prompt go through ask(), which builds the box and
 * waits for it to close; the callers differ in icon, buttons and default button. The replace
 * prompt runs CConfirmDlg instead.
 */
#include "transfer/ui/TransferPrompts.h"

#include "transfer/ui/CConfirmDlg.h"

#include <QCheckBox>
#include <QMessageBox>

namespace transfer {

namespace {

// Returns the value of the button that ended the box, which callers compare with the one that
// means agreement. defaultButton is what a plain Enter picks.
int ask(QWidget *parent, QMessageBox::Icon icon, const std::string &text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton, QCheckBox *check = nullptr)
{
    QMessageBox box(icon, QObject::tr("File transfer"), QString::fromStdString(text), buttons, parent);
    box.setDefaultButton(defaultButton);
    if (check)
        box.setCheckBox(check);
    return box.exec();
}

} // namespace

// Enter and Escape both come out as No, so only a deliberate Yes gives true.
bool QtTransferPrompts::confirmCancel(const std::string &text)
{
    return ask(m_parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

bool QtTransferPrompts::askContinue(const std::string &text, bool *stopAsking)
{
    auto *check = new QCheckBox(QObject::tr("Do not ask again in this transfer"));
    const bool ok = ask(m_parent, QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel,
                        QMessageBox::Ok, check) == QMessageBox::Ok;
    *stopAsking = check->isChecked();
    return ok;
}

// Enter retries; Escape counts as Cancel and gives false.
bool QtTransferPrompts::askRetry(const std::string &text)
{
    return ask(m_parent, QMessageBox::Warning, text, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry) ==
           QMessageBox::Retry;
}

// Yes is the default here, unlike in confirmCancel() and askForAll(), so a plain Enter agrees to
// the removal.
bool QtTransferPrompts::askRemovePartial(const std::string &text)
{
    return ask(m_parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

// The dialog's end code is passed on unchanged for the caller to interpret.
int QtTransferPrompts::askReplace(const FileFacts &source, const FileFacts &target, bool offerResume)
{
    CConfirmDlg dlg(source, target, offerResume, m_parent);
    return dlg.exec();
}

bool QtTransferPrompts::askForAll(const std::string &text)
{
    return ask(m_parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

bool QtTransferPrompts::showError(const std::string &text, bool offerNoPrompt)
{
    // Without offerNoPrompt no check box is made, and the null pointer makes the result false.
    QCheckBox *check = offerNoPrompt ? new QCheckBox(QObject::tr("Do not show this message again")) : nullptr;
    ask(m_parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok, check);
    return check && check->isChecked();
}

} // namespace transfer
