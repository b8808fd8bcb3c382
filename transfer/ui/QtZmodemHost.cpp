/*
 * Answers the transfer engine's calls with Qt: pump() runs pending events, and the questions open
 * modal dialogs over m_parent. Each dialog runs its own event loop, so the program keeps handling
 * events while the caller waits for the answer. m_acceptAll is the one answer kept between calls;
 * once set, nothing here clears it.
 */
#include "transfer/ui/QtZmodemHost.h"

#include "transfer/ui/ReceiveOfferDlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace transfer {

namespace {
constexpr int kKeeperMs = 100;
}

bool QtZmodemHost::pump()
{
    QCoreApplication::processEvents();
    return true;
}

void QtZmodemHost::beep() { QApplication::beep(); }

void QtZmodemHost::notice(const std::string &text)
{
    QMessageBox::warning(m_parent, QObject::tr("File transfer"), QString::fromStdString(text));
}

OfferAnswer QtZmodemHost::approve(const IncomingOffer &offer)
{
    // A file that would replace one is always asked about.
    if (m_acceptAll && !offer.exists)
        return OfferAnswer::Accept;
    ReceiveOfferDlg dlg(offer, m_parent);
    // The line is looked after while the user thinks; a sender that gives up closes the question.
    QTimer keeper;
    if (offer.meanwhile) {
        // Fires inside the event loop of exec() below, about ten times a second. reject() leaves
        // the dialog's answer at its initial Cancel, so a false from meanwhile() cancels rather
        // than skips.
        QObject::connect(&keeper, &QTimer::timeout, &dlg, [&] {
            if (!offer.meanwhile())
                dlg.reject();
        });
        keeper.start(kKeeperMs);
    }
    dlg.exec();
    // A plain Receive on a later question gives false here; |= keeps the earlier "Receive all" in
    // force.
    m_acceptAll |= dlg.acceptAll();
    return dlg.answer();
}

PartAnswer QtZmodemHost::leftoverPart(const LeftoverPart &part)
{
    QMessageBox box(QMessageBox::Question, QObject::tr("Part of an earlier transfer"),
                    QObject::tr("An earlier transfer of \"%1\" into %2 broke off after %L3 bytes.\n\n"
                                "Keep the part, so that the transfer goes on from there when the host sends "
                                "the file again, or remove it?")
                        .arg(QString::fromStdString(part.name), QString::fromStdString(part.folder))
                        .arg(part.size),
                    QMessageBox::NoButton, m_parent);
    box.addButton(QObject::tr("&Keep"), QMessageBox::AcceptRole);
    QPushButton *remove = box.addButton(QObject::tr("&Remove"), QMessageBox::DestructiveRole);
    box.exec();
    // Only a click on Remove gives Remove; any other end keeps the part.
    return box.clickedButton() == remove ? PartAnswer::Remove : PartAnswer::Keep;
}

} // namespace transfer
