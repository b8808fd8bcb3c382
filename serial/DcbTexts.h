// The texts of each port setting, as the settings store holds them and the port description and
// the dialog show them, and the flow-control protocol codes "E0".."E5".
#pragma once

#include "serial/Dcb.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace serial {

struct SpeedEntry {
    std::string_view text;
    uint32_t baud; // the DCB value
};
// "57600" is kept as 56000 in a DCB; the line itself runs at 57600 (ShownSpeed).
inline constexpr std::array<SpeedEntry, 14> kSpeeds{{{"110", 110},
                                                     {"300", 300},
                                                     {"600", 600},
                                                     {"1200", 1200},
                                                     {"2400", 2400},
                                                     {"4800", 4800},
                                                     {"9600", 9600},
                                                     {"14400", 14400},
                                                     {"19200", 19200},
                                                     {"38400", 38400},
                                                     {"57600", 56000},
                                                     {"115200", 115200},
                                                     {"128000", 128000},
                                                     {"256000", 256000}}};

struct CodeEntry {
    std::string_view text;
    uint8_t value;
};
// Radio order of the dialog; space parity is not offered.
inline constexpr std::array<CodeEntry, 4> kParities{{{"None", NOPARITY}, {"Even", EVENPARITY}, {"Odd", ODDPARITY}, {"Mark", MARKPARITY}}};
inline constexpr std::array<CodeEntry, 2> kWordLengths{{{"W7", 7}, {"W8", 8}}};
// "1½" in Latin-1, as the settings store has always held it.
inline constexpr std::array<CodeEntry, 3> kStopBits{{{"1", ONESTOPBIT}, {"1\xBD", ONE5STOPBITS}, {"2", TWOSTOPBITS}}};

// Flow-control protocols: the stored code and the dialog's radio.
enum class Protocol { None = 0, DtrDsr = 1, RtsCts = 2, XonXoff = 3 };

// A setting's text and its position in the table, -1 when the DCB's value is not in it.
struct FieldText {
    std::string text;
    int position = -1;
};

// The speed text; a DCB found at 57600 is rewritten to the table's 56000.
FieldText SpeedText(DCB &dcb);
// Parity none when fParity is clear (the DCB is set so); "??" for a parity not in the table.
FieldText ParityText(DCB &dcb);
FieldText WordText(const DCB &dcb);
FieldText StopText(const DCB &dcb);

// Each sets its field from a stored text; a text not in the table changes nothing (false).
bool SetSpeed(DCB &dcb, std::string_view text);
bool SetParity(DCB &dcb, std::string_view text);
bool SetWordLength(DCB &dcb, std::string_view text);
bool SetStopBits(DCB &dcb, std::string_view text);
bool SetProtocolText(DCB &dcb, std::string_view text);

// Clears the input-side handshakes and sets those of the protocol; XON/XOFF takes the given
// pair. "None" also holds DTR and RTS off.
void SetProtocol(DCB &dcb, Protocol protocol, uint8_t xon = kXonChar, uint8_t xoff = kXoffChar);

// The code of the DCB's handshake (1 DTR/DSR, 4 RTS/CTS, 0 none, 2 XON/XOFF with DC1/DC3, 5 with
// 'e'/'g'); -1 when fInX is set with another pair, which the caller clears before it answers 0.
int FlowControlCode(const DCB &dcb);
Protocol ProtocolOfCode(int code);

// The number the speed text shows, which is also the speed the line runs at.
uint32_t ShownSpeed(uint32_t dcbBaud);

// "COM%u:%s,%s,%s,%s,%s": speed, parity, word length, stop bits and protocol of the DCB.
std::string FormatComCfg(unsigned port, DCB dcb, int flowCode);

// "9600 8N1" as terminal programs write a line's settings: speed, data bits, parity letter
// (N, O, E, M, S) and stop bits ("1.5" for one and a half).
std::string ShortComCfg(const DCB &dcb);

// The default settings: 9600 8N1, no handshake, XON/XOFF pair 'e'/'g'; flags this program never
// touches keep the given values.
void SetDefaultDcb(DCB &dcb);

} // namespace serial
