// Asks the user before a file the host sends is created: its name, size, the folder it goes
// to and whether it replaces a file there.
#pragma once

#include "transfer/ZmodemHost.h"

#include <QDialog>

namespace transfer {

class ReceiveOfferDlg final : public QDialog {
public:
    explicit ReceiveOfferDlg(const IncomingOffer &offer, QWidget *parent = nullptr);
    OfferAnswer answer() const { return m_answer; }
    // The user accepted this and every further file of the transfer.
    bool acceptAll() const { return m_all; }

private:
    OfferAnswer m_answer = OfferAnswer::Cancel;
    bool m_all = false;
};

} // namespace transfer
