/*
 * Shows one offered file and turns the clicked button into an OfferAnswer. The constructor builds
 * the texts from the offer and wires the buttons; the caller then runs exec() and reads answer()
 * and acceptAll(). The result of exec() is not enough, since Skip and Cancel transfer both reject.
 */
#include "transfer/ui/ReceiveOfferDlg.h"

#include "transfer/ZmodemProgress.h"

#include "shell/ui/HostQuestion.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace transfer {

ReceiveOfferDlg::ReceiveOfferDlg(const IncomingOffer &offer, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Receive a file from the host"));
    const QString size = offer.length == ZmodemProgress::kUnknownLength
                             ? tr("size unknown")
                             : tr("%L1 bytes").arg(offer.length);
    // One arg() call fills all three places in a single pass, so a name such as "a%2.txt" stays as
    // it is instead of having the size put into it.
    auto *text = new QLabel(tr("The host wants to send the file\n\n    %1  (%2)\n\ninto the folder\n\n    %3")
                                .arg(QString::fromStdString(offer.name), size, QString::fromStdString(offer.folder)));
    // Markup in a name the host sent is shown as typed characters.
    text->setTextFormat(Qt::PlainText);
    // appends is tested first, so a file that is there and gets appended to is not announced as
    // replaced.
    QString note = offer.appends  ? tr("A file of that name is there: the data goes after its end.")
                   : offer.exists ? tr("A file of that name is there and will be replaced.")
                                  : QString();
    // With resumeAt 4096 and a file to be replaced, the note is the replace sentence, a line
    // break, then the resume sentence.
    if (offer.resumeAt > 0)
        note += (note.isEmpty() ? QString() : QStringLiteral("\n")) +
                tr("%L1 bytes of it arrived in an earlier transfer: it goes on from there.").arg(offer.resumeAt);
    auto *warning = new QLabel(note);
    auto *buttons = new QDialogButtonBox;
    QPushButton *receive = buttons->addButton(tr("&Receive"), QDialogButtonBox::AcceptRole);
    QPushButton *all = buttons->addButton(tr("Receive &all"), QDialogButtonBox::AcceptRole);
    QPushButton *skip = buttons->addButton(tr("&Skip"), QDialogButtonBox::RejectRole);
    QPushButton *cancel = buttons->addButton(tr("&Cancel transfer"), QDialogButtonBox::DestructiveRole);
    skip->setDefault(true); // a stray Enter from the terminal never accepts a file
    app::ui::HoldKeysAtFirst(*this);
    // The answer is stored before accept() or reject() ends exec(). Escape does not pass through
    // here and leaves m_answer at Cancel.
    auto answer = [this](OfferAnswer a, bool everyFile) {
        m_answer = a;
        m_all = everyFile;
        a == OfferAnswer::Accept ? accept() : reject();
    };
    connect(receive, &QPushButton::clicked, this, [=] { answer(OfferAnswer::Accept, false); });
    connect(all, &QPushButton::clicked, this, [=] { answer(OfferAnswer::Accept, true); });
    connect(skip, &QPushButton::clicked, this, [=] { answer(OfferAnswer::Skip, false); });
    connect(cancel, &QPushButton::clicked, this, [=] { answer(OfferAnswer::Cancel, false); });
    auto *top = new QVBoxLayout(this);
    top->addWidget(text);
    top->addWidget(warning);
    top->addWidget(buttons);
}

} // namespace transfer
