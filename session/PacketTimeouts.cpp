// Tries and time-outs. The tables are the host protocol's; the order of the adjustments after
// them differs between the links, as the host program has it.
#include "session/PacketTimeouts.h"

#include "session/PacketCommands.h"

#include <algorithm>

namespace session {
namespace {

struct TableRow {
    int16_t command;
    int seconds, tries;
};

// File requests get longer tries on the network.
constexpr TableRow kNetworkFileRows[] = {
    {cmd::CREATE, 5, 3}, {cmd::OPEN, 5, 3}, {cmd::READ, 5, 3}, {cmd::WRITE, 5, 3},
    {cmd::CLOSE, 5, 3}, {cmd::READBLOCK, 5, 3}, {cmd::WRITEBLOCK, 5, 3}, {cmd::DIR_READ, 5, 3},
    {cmd::ERASE, 5, 3},
};
constexpr TableRow kNetworkOther{0, 2, 8};
constexpr TableRow kSerialWildDirRead{cmd::DIR_READ, 10, 2};
constexpr TableRow kSerialOther{0, 4, 4};
// FIND and FIND_NEXT have no serial row; they take the common serial values.
constexpr std::string_view kWildcards = "*?@#";

} // namespace

TryPlan computeTryPlan(const TryPlanInput &in)
{
    TryPlan p;
    const bool useTable = in.profileTimeOut == kUseTableTimeOut;
    if (in.serial) {
        const bool wild = in.command == cmd::DIR_READ && in.dirReadPath.find_first_of(kWildcards) != std::string_view::npos;
        const TableRow row = wild ? kSerialWildDirRead : kSerialOther;
        p.secondsPerTry = row.seconds;
        p.tries = row.tries;
        if (!useTable)
            p.tries = in.profileTimeOut / p.secondsPerTry;
        // A probe is one short try whatever the profile's time-out, as on the network.
        if (in.quickProbe) {
            p.connectWaitSeconds = in.probeSeconds;
            p.secondsPerTry = in.probeSeconds;
            p.tries = 1;
        } else {
            p.connectWaitSeconds = in.profileTimeOut;
        }
    } else {
        TableRow row = kNetworkOther;
        for (const TableRow &r : kNetworkFileRows)
            if (r.command == in.command)
                row = r;
        p.secondsPerTry = row.seconds;
        p.tries = row.tries;
        if (!useTable)
            p.tries = in.profileTimeOut / p.secondsPerTry;
        if (in.tcp) {
            p.tries = 1;
            p.secondsPerTry = in.profileTimeOut;
        }
        if (in.quickProbe) {
            p.connectWaitSeconds = in.probeSeconds;
            p.secondsPerTry = in.probeSeconds;
            p.tries = 1;
        } else {
            p.connectWaitSeconds = in.profileTimeOut;
        }
    }
    p.tries = std::max(p.tries, 0);
    p.perTryWaitMs = uint32_t(std::max(p.secondsPerTry, 0)) * 1000u;
    p.countDownTotal = uint16_t(std::clamp(p.secondsPerTry * p.tries, 0, 0xFFFF));
    return p;
}

} // namespace session
