// The engine's host inside the program: events keep flowing during every wait, a silent line
// gives the system beep, each received file is offered to the user first, and parts left by an
// earlier receive are kept or removed as the user says.
#pragma once

#include "transfer/ZmodemHost.h"

class QWidget;

namespace transfer {

class QtZmodemHost final : public ZmodemHost {
public:
    explicit QtZmodemHost(QWidget *parent) : m_parent(parent) {}
    bool pump() override;
    void beep() override;
    void notice(const std::string &text) override;
    OfferAnswer approve(const IncomingOffer &offer) override;
    PartAnswer leftoverPart(const LeftoverPart &part) override;

private:
    QWidget *m_parent;
    bool m_acceptAll = false;
};

} // namespace transfer
