// What the host says about itself and what the work station makes of it: the host system
// version, the server version with its limits, the feature table and its checks, the taking
// of START and RECONNECT answers, and the error code an attempt reports.
#pragma once

#include "session/SessionRequests.h"
#include "session/profile/CProfile.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace connection {

// Versions are major x 100 + minor.
inline constexpr uint16_t kWorkStationVersion = 320;
inline constexpr uint16_t kWorkStationBuild = 1;
inline constexpr uint16_t kUnknownServerVersion = 235;

struct Feature {
    int stringId;
    uint16_t requiredVersion; // 0: the table's highest
    std::string_view name;
};

inline constexpr std::array<Feature, 14> kFeatures{{
    {502, 300, "TCP_Start"},       {33474, 300, "Display_Images"}, {33475, 300, "Adv_Printing"},
    {33477, 300, "New_Ftx"},       {33478, 300, "LFN_Ftx"},        {33479, 300, "WTS_Sessions"},
    {520, 300, "Encryption"},      {566, 300, "Modem"},            {33484, 310, "Video"},
    {635, 310, "DES Encryption"},  {639, 310, "MP3 Support"},      {33485, 310, "Slave Prt Cfg"},
    {9026, 310, "Xport Registry"}, {574, 0, "DWM"},
}};

namespace feature {
inline constexpr int kTcpStart = 502, kLongFileNames = 33478, kWtsSessions = 33479, kEncryption = 520, kDesEncryption = 635, kDwm = 574;
}

// Major and minor version of a host system text such as "ORVEX 5.08": the digits before the
// last '.' and every digit after it, both read as decimal (so "5.08" is 5 and 8).
struct HostVersion {
    uint16_t major = 0, minor = 0;
    bool operator==(const HostVersion &) const = default;
};
HostVersion ParseHostVersion(std::string_view systemText);

// The host's feature checks.
class HostFeatures {
public:
    // Keeps the server version: 235 for 0, never above the work station's own; returns it.
    static uint16_t SetServerVersion(session::profile::CProfile &p, uint16_t version);
    // Supported when version checks are skipped or the server's version reaches the feature's;
    // false for an id not in the table.
    static bool IsFeatureSupported(const session::profile::CProfile &p, int stringId);
    // The warning after connecting to an older server: the features it lacks, grouped by the
    // version that brings them (the supported ones too when forced); empty when it lacks none
    // and the report is not forced. The remote GUI counts only when it is allowed at all.
    static std::string UnsupportedFeaturesReport(const session::profile::CProfile &p, bool bForce, bool withDwm);
};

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
