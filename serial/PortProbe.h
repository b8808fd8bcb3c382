// Whether a COM port can be offered: its stored status, and a quick open of its device. A port
// seen for the first time is probed under a notice; one that takes too long to open is
// disabled until its status is reset.
#pragma once

#include "serial/PortSettings.h"

#include <chrono>
#include <string>

namespace serial {

// The notice shown while a new port is probed (a modeless message window in the program).
class ProbeNotice {
public:
    virtual ~ProbeNotice() = default;
    virtual void show(const std::string &text) = 0;
    virtual void close() = 0;
};

// Opening longer than this disables a port that is not explicitly enabled.
inline constexpr std::chrono::milliseconds kSlowPortOpen{2000};

bool CheckComAvailable(SettingsLocation &app, unsigned port, ProbeNotice &notice);

} // namespace serial
