// A port's settings on the wire: the termios form of a DCB, applied with termios2 so that every
// speed of the table (14400, 56000, 128000, 256000 too) is set exactly, and the state read back.
#pragma once

#include "serial/Dcb.h"

#include <cstdint>
#include <string>

namespace serial {

// The termios bits a DCB decides; the others are left as the port has them.
struct WireForm {
    uint32_t cflag = 0;   // CSIZE, PARENB, PARODD, CMSPAR, CSTOPB, CRTSCTS (plus CREAD, CLOCAL)
    uint32_t iflag = 0;   // INPCK, IXON, IXOFF
    uint32_t speed = 0;   // bits per second, both directions
    uint8_t vstart = 0, vstop = 0;
    bool dtrOn = false, rtsOn = false;
};

// The wire form, or the reason the DCB cannot be set on this system (1.5 stop bits, the DTR/DSR
// handshake), in words.
WireForm MakeWireForm(const DCB &dcb, std::string &refusal);

// Sets the form on a tty; false with errno set when the driver refuses it.
bool ApplyWireForm(int fd, const WireForm &form);
// The port's current state as a DCB (speed as the line runs, so a 57600 line reads 57600);
// false with errno set when it cannot be read.
bool ReadWireDcb(int fd, DCB &dcb);
// The speed the port runs at, 0 when it cannot be read.
uint32_t ReadWireSpeed(int fd);

} // namespace serial
