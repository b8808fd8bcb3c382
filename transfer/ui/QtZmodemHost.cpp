#include "transfer/ui/QtZmodemHost.h"

#include "transfer/ui/ReceiveOfferDlg.h"

#include <QCoreApplication>

namespace transfer {

bool QtZmodemHost::pump()
{
    QCoreApplication::processEvents();
    return true;
}

OfferAnswer QtZmodemHost::approve(const IncomingOffer &offer)
{
    // A file that would replace one is always asked about.
    if (m_acceptAll && !offer.exists)
        return OfferAnswer::Accept;
    ReceiveOfferDlg dlg(offer, m_parent);
    dlg.exec();
    m_acceptAll |= dlg.acceptAll();
    return dlg.answer();
}

} // namespace transfer
