// A modem of the user's own list: the name phone book entries call it by, its serial device
// and what to send it after the driver's own set-up. The list is the user's; no tty is ever
// probed to find modems.
#pragma once

#include <cstdint>
#include <string>

namespace serial::modem {

struct ModemDevice {
    std::string name;
    std::string tty;
    std::string init; // extra commands, with or without their "AT"; empty: none
    unsigned speed = 115200;
};

// The settings a call applies (ATS7, ATL, ATM); the defaults are the modem's own.
struct CallSettings {
    uint32_t callSetupSeconds = 50; // S7: how long the modem waits for the carrier
    uint32_t speakerVolume = 1;     // L0-L3
    uint32_t speakerMode = 1;       // M0 off, M1 on until the carrier, M2 always on, M3 off while dialing
};

} // namespace serial::modem
