// What the transfer engine asks of the program around it: to let events run during waits (the
// Cancel button) and to approve each file the other side wants to put on this computer.
#pragma once

#include <cstdint>
#include <string>

namespace transfer {

struct IncomingOffer {
    std::string name;   // the local name it will get
    std::string folder; // where it goes
    uint64_t length;    // ZmodemProgress::kUnknownLength when unknown
    int64_t mtime;      // 0 when unknown
    bool exists;        // a file of that name is there and will be replaced
};

enum class OfferAnswer { Accept, Skip, Cancel };

class ZmodemHost {
public:
    virtual ~ZmodemHost() = default;
    // Lets waiting events run; false stops the transfer.
    virtual bool pump() = 0;
    // Asked before a received file is created.
    virtual OfferAnswer approve(const IncomingOffer &offer) = 0;
};

} // namespace transfer
