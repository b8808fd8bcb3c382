// The port settings of a COM port as the settings store, the dialog and the description know
// them: speed, word length, parity, stop bits and the handshake controls. termios is only its
// wire form (TermiosForm).
#pragma once

#include <cstdint>

namespace serial {

inline constexpr uint8_t NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4;
inline constexpr uint8_t ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2;
inline constexpr uint8_t DTR_CONTROL_DISABLE = 0, DTR_CONTROL_ENABLE = 1, DTR_CONTROL_HANDSHAKE = 2;
inline constexpr uint8_t RTS_CONTROL_DISABLE = 0, RTS_CONTROL_ENABLE = 1, RTS_CONTROL_HANDSHAKE = 2;
// The XON/XOFF pair this program sets; DC1/DC3 is the pair other programs leave on a port.
inline constexpr uint8_t kXonChar = 0x65, kXoffChar = 0x67, DC1 = 0x11, DC3 = 0x13;

struct DCB {
    uint32_t BaudRate = 9600;
    bool fBinary = true;
    bool fParity = false;
    bool fOutxCtsFlow = false;
    bool fOutxDsrFlow = false;
    uint8_t fDtrControl = DTR_CONTROL_DISABLE;
    bool fOutX = false;
    bool fInX = false;
    uint8_t fRtsControl = RTS_CONTROL_DISABLE;
    uint16_t XonLim = 128;
    uint16_t XoffLim = 512;
    uint8_t ByteSize = 8;
    uint8_t Parity = NOPARITY;
    uint8_t StopBits = ONESTOPBIT;
    uint8_t XonChar = kXonChar;
    uint8_t XoffChar = kXoffChar;

    bool operator==(const DCB &) const = default;
};

} // namespace serial
