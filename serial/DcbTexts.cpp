/*
 * Translates between the fields of a DCB and the fixed texts for them by searching the tables of
 * the header. The getters return a text with its table position, and those for speed and parity
 * may also rewrite the DCB. The setters change their field on an exact match and otherwise leave
 * the DCB alone. Handshakes go in through SetProtocol and come out through FlowControlCode, so the
 * two must stay in step.
 */
#include "serial/DcbTexts.h"

#include <algorithm>

namespace serial {
namespace {

template <size_t N>
FieldText codeText(const std::array<CodeEntry, N> &table, uint8_t value)
{
    for (size_t i = 0; i < N; ++i)
        if (table[i].value == value)
            return {std::string(table[i].text), int(i)};
    // Position -1 tells a caller that the value, such as space parity, is not in the table.
    return {"??", -1};
}

template <size_t N>
bool setCode(const std::array<CodeEntry, N> &table, std::string_view text, uint8_t &field)
{
    for (const auto &e : table)
        if (e.text == text) {
            field = e.value;
            return true;
        }
    return false;
}

} // namespace

FieldText SpeedText(DCB &dcb)
{
    // A value with bits 8-15 all set is one of the old CBR_ indices, never a speed text.
    if ((dcb.BaudRate & 0xFF00) != 0xFF00) {
        // Matched as text first: 57600 finds "57600" and is rewritten to 56000. A DCB already at
        // 56000 matches no text and is found by the second loop, which also shows "57600".
        const std::string shown = std::to_string(dcb.BaudRate);
        for (size_t i = 0; i < kSpeeds.size(); ++i)
            if (kSpeeds[i].text == shown) {
                dcb.BaudRate = kSpeeds[i].baud;
                return {shown, int(i)};
            }
    }
    for (size_t i = 0; i < kSpeeds.size(); ++i)
        if (kSpeeds[i].baud == dcb.BaudRate)
            return {std::string(kSpeeds[i].text), int(i)};
    return {std::to_string(dcb.BaudRate), -1};
}

FieldText ParityText(DCB &dcb)
{
    if (!dcb.fParity)
        dcb.Parity = NOPARITY;
    return codeText(kParities, dcb.Parity);
}

FieldText WordText(const DCB &dcb) { return codeText(kWordLengths, dcb.ByteSize); }
FieldText StopText(const DCB &dcb) { return codeText(kStopBits, dcb.StopBits); }

bool SetSpeed(DCB &dcb, std::string_view text)
{
    for (const auto &e : kSpeeds)
        if (e.text == text) {
            dcb.BaudRate = e.baud;
            return true;
        }
    return false;
}

// Leaves fParity as it is. With that flag clear, ParityText and MakeWireForm still take the port
// as having no parity.
bool SetParity(DCB &dcb, std::string_view text)
{
    return setCode(kParities, text, dcb.Parity);
}

bool SetWordLength(DCB &dcb, std::string_view text) { return setCode(kWordLengths, text, dcb.ByteSize); }
bool SetStopBits(DCB &dcb, std::string_view text) { return setCode(kStopBits, text, dcb.StopBits); }

bool SetProtocolText(DCB &dcb, std::string_view text)
{
    if (text.size() != 2 || text[0] != 'E')
        return false;
    switch (text[1]) {
    case '0': SetProtocol(dcb, Protocol::None); return true;
    case '1': SetProtocol(dcb, Protocol::DtrDsr); return true;
    case '3':
    case '4': SetProtocol(dcb, Protocol::RtsCts); return true;
    // "E2" is the DC1/DC3 pair it was saved from, so it saves back as "E2".
    case '2': SetProtocol(dcb, Protocol::XonXoff, DC1, DC3); return true;
    case '5': SetProtocol(dcb, Protocol::XonXoff); return true;
    default: return false;
    }
}

void SetProtocol(DCB &dcb, Protocol protocol, uint8_t xon, uint8_t xoff)
{
    // Clearing all three first leaves at most one set after a change of protocol.
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fInX = false;
    switch (protocol) {
    case Protocol::None: break;
    case Protocol::DtrDsr: dcb.fDtrControl = DTR_CONTROL_HANDSHAKE; break;
    case Protocol::RtsCts: dcb.fRtsControl = RTS_CONTROL_HANDSHAKE; break;
    case Protocol::XonXoff:
        dcb.fInX = true;
        dcb.XonChar = xon;
        dcb.XoffChar = xoff;
        break;
    }
}

// The first match wins: DTR/DSR goes before RTS/CTS, and that before XON/XOFF.
int FlowControlCode(const DCB &dcb)
{
    if (dcb.fDtrControl == DTR_CONTROL_HANDSHAKE)
        return 1;
    if (dcb.fRtsControl == RTS_CONTROL_HANDSHAKE)
        return 4;
    if (!dcb.fInX)
        return 0;
    if (dcb.XonChar == DC1 && dcb.XoffChar == DC3)
        return 2;
    if (dcb.XonChar == kXonChar && dcb.XoffChar == kXoffChar)
        return 5;
    return -1;
}

// Codes 2 and 5 fold together, so the character pair cannot be told from the result. A code of -1
// gives None.
Protocol ProtocolOfCode(int code)
{
    switch (code) {
    case 1: return Protocol::DtrDsr;
    case 3:
    case 4: return Protocol::RtsCts;
    case 2:
    case 5: return Protocol::XonXoff;
    default: return Protocol::None;
    }
}

uint32_t ShownSpeed(uint32_t dcbBaud) { return dcbBaud == 56000 ? 57600 : dcbBaud; }

// Takes the DCB by value because SpeedText and ParityText may rewrite it. The default settings on
// port 1 with flowCode 0 or -1 give "COM1:9600,None,W8,1,E0".
std::string FormatComCfg(unsigned port, DCB dcb, int flowCode)
{
    const std::string speed = SpeedText(dcb).text, parity = ParityText(dcb).text;
    return "COM" + std::to_string(port) + ":" + speed + "," + parity + "," + WordText(dcb).text + "," +
           StopText(dcb).text + ",E" + std::to_string(std::max(flowCode, 0));
}

std::string ShortComCfg(const DCB &dcb)
{
    static constexpr char kParityLetters[] = "NOEMS";
    // The letters follow the order of the parity constants, 0 to 4, and the bound keeps the index
    // inside them.
    const char parity = dcb.fParity && dcb.Parity < 5 ? kParityLetters[dcb.Parity] : 'N';
    const char *stop = dcb.StopBits == ONE5STOPBITS ? "1.5" : dcb.StopBits == TWOSTOPBITS ? "2" : "1";
    return std::to_string(ShownSpeed(dcb.BaudRate)) + " " + std::to_string(unsigned(dcb.ByteSize)) + parity + stop;
}

void SetDefaultDcb(DCB &dcb)
{
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.XonLim = 128;
    dcb.XoffLim = 512;
    dcb.fBinary = true;
    // Set although the parity is none, so that a later SetParity takes effect by itself.
    dcb.fParity = true;
    dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = dcb.fOutX = dcb.fInX = false;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.XonChar = kXonChar;
    dcb.XoffChar = kXoffChar;
}

} // namespace serial
