// The try and time-out table of the packet protocol, per link and command.
#pragma once

#include <cstdint>
#include <string_view>

namespace session {

struct TryPlanInput {
    bool serial = false;     // the application holds a serial line
    int16_t command = 0;
    std::string_view dirReadPath; // DIR_READ's path (serial table only)
    int profileTimeOut = 32; // seconds; 16 means: use the table
    bool tcp = false;        // the exchange uses the TCP service connection
    bool quickProbe = false;
    int probeSeconds = 5;    // a quick probe's one try, its connection's wait included
};

struct TryPlan {
    int secondsPerTry = 0;
    int tries = 0;
    int connectWaitSeconds = 0;
    uint32_t perTryWaitMs = 0;
    uint16_t countDownTotal = 0;
};

inline constexpr int kUseTableTimeOut = 16;

TryPlan computeTryPlan(const TryPlanInput &in);

} // namespace session
