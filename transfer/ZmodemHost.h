// What the transfer engine asks of the program around it: to let events run during waits (the
// Cancel button), to beep when the line stays silent, and to approve each file the other side
// wants to put on this computer.
#pragma once

#include "transfer/IncomingFile.h"

#include <cstdint>
#include <functional>
#include <string>

namespace transfer {

struct IncomingOffer {
    std::string name;   // the local name it will get
    std::string folder; // where it goes
    uint64_t length;    // ZmodemProgress::kUnknownLength when unknown
    int64_t mtime;      // 0 when unknown
    bool exists;        // a file of that name is there and will be replaced
    uint64_t resumeAt = 0; // a kept part of the file is there: the transfer goes on from here
    bool appends = false;  // the data goes after the end of the file there (exists is set too)
    // While the question is open, called at least every 100 ms: it keeps the sender waiting.
    // False: the sender gave up or the transfer was stopped; the question closes, its answer
    // unused.
    std::function<bool()> meanwhile{};
};

enum class OfferAnswer { Accept, Skip, Cancel };
enum class PartAnswer { Keep, Remove };

class ZmodemHost {
public:
    virtual ~ZmodemHost() = default;
    // Lets waiting events run; false stops the transfer.
    virtual bool pump() = 0;
    // A timed read ended with nothing received: the user hears that the other side is quiet.
    virtual void beep() = 0;
    // A message the user has to see before the transfer ends (a protocol refused).
    virtual void notice(const std::string &) {}
    // Asked before a received file is created.
    virtual OfferAnswer approve(const IncomingOffer &offer) = 0;
    // Asked, as a receive starts, of each part an earlier transfer into the folder left (it
    // was stopped, or the program killed): kept, the file goes on from it when the sender
    // offers it again; removed, it is deleted now.
    virtual PartAnswer leftoverPart(const LeftoverPart &) { return PartAnswer::Keep; }
};

} // namespace transfer
