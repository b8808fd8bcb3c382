// What the host says about itself and what the work station makes of it: the host system
// version, the taking of START and RECONNECT answers, the connection mode, and the error code
// an attempt reports (the server's features are in HostFeatures.h).
#pragma once

#include "connection/HostFeatures.h"
#include "session/SessionRequests.h"
#include "session/profile/CProfile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace connection {

// Major and minor version of a host system text such as "ORVEX 5.08": the digits before the
// last '.' and every digit after it, both read as decimal (so "5.08" is 5 and 8).
struct HostVersion {
    uint16_t major = 0, minor = 0;
    bool operator==(const HostVersion &) const = default;
};
HostVersion ParseHostVersion(std::string_view systemText);

// A START or NEWSTART answer into the profile (the process number is one higher on a serial
// or modem link); a RECONNECT answer the same without the process number.
void TakeStartAnswer(session::profile::CProfile &p, const session::StartAnswer &a);
void TakeReconnectAnswer(session::profile::CProfile &p, const session::ReconnectAnswer &a);
inline bool IsOldHost(const session::profile::CProfile &p) { return p.m_wHostMajor < 5; }

// The application's remote-GUI settings: "DWM Support", the option word ("MultiMedia
// Preferences": bit 1 new display, 2 new sound, 4 images) and the remote-GUI port value.
struct DwmSettings {
    bool support = false;
    uint32_t options = 0;
    int portValue = 0;
};
// The application's settings (through the cycle shell).
DwmSettings applicationDwmSettings();
// The remote GUI is wanted with "DWM Support", or with the new sound while the host picks the
// remote-GUI port (a negative port value).
bool DwmWanted(const DwmSettings &s);
// The connection mode byte of START, CONNECT and RECONNECT: 2 without the remote GUI; with it
// 5, or 13 without "DWM Support", or 21 with it and the new display, plus 0x20 when the host
// picks the port and 0x40 for images.
uint8_t ComputeServerMode(bool dwmOn, const DwmSettings &s);
// The connection mode a session asked for, in words, followed by the byte.
std::string GetServerModeText(uint8_t mode);

// Clears the host process and gives the profile this instance's number again (nothing during a
// live reconnection).
void ResetHostIds(session::profile::CProfile &p, int16_t instance);

// Attempt error codes.
namespace err {
inline constexpr int kNone = 0, kDeclined = -1, kNoAnswer = 2007, kSerialStart = 511, kQcomStart = 7656, kStartRefused = 50000, kStartMinus3 = 51006,
                     kConnectRefused = 53000, kStopRefused = 50070, kStopUnanswered = 50999;
}
// The error of a START answer code n: 51006 for -3, else 50000 + n.
int StartAnswerError(int16_t rc);

} // namespace connection
