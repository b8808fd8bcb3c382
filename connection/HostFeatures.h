// The host server's features: the table of the versions that bring them, the check a
// subsystem makes before it uses one (with the warning a user on an older server sees once),
// and the report of all a server lacks.
#pragma once

#include "session/profile/CProfile.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace connection {

// Versions are major x 100 + minor.
inline constexpr uint16_t kWorkStationVersion = 320;
inline constexpr uint16_t kWorkStationBuild = 1;
inline constexpr uint16_t kUnknownServerVersion = 235;

struct Feature {
    int stringId; // of the feature's description
    uint16_t requiredVersion; // 0: the table's highest
    std::string_view name;    // for traces
    bool enabled = true;      // a disabled entry never warns
};

inline constexpr std::array<Feature, 14> kFeatures{{
    {502, 300, "TCP_Start"},       {33474, 300, "Display_Images"}, {33475, 300, "Adv_Printing"},
    {33477, 300, "New_Ftx"},       {33478, 300, "LFN_Ftx"},        {33479, 300, "WTS_Sessions"},
    {520, 300, "Encryption"},      {566, 300, "Modem"},            {33484, 310, "Video"},
    {635, 310, "DES Encryption"},  {639, 310, "MP3 Support"},      {33485, 310, "Slave Prt Cfg"},
    {9026, 310, "Xport Registry"}, {574, 0, "DWM"},
}};

namespace feature {
inline constexpr int kTcpStart = 502, kAdvancedPrinting = 33475, kNewFtx = 33477, kLongFileNames = 33478,
                     kWtsSessions = 33479, kEncryption = 520, kDesEncryption = 635, kMp3Support = 639, kDwm = 574;
}

// What a subsystem asks of the feature check.
struct FeatureRequest {
    int stringId = 0;
    bool showDialog = false;           // warn the user when the server lacks it
    std::string *description = nullptr; // receives the feature's description
    std::string extraText = {};        // what asks for it, added to the warning
    bool extraTextLabelled = false;    // the extra text follows its own heading
    int versionLineFormat = 0;         // message of the server's and the needed version (0: none)
};

// The version comparison behind a feature check.
struct VersionRequest {
    uint16_t requiredVersion = 0;
    bool showDialog = false;
    std::string featureText = {};
    bool versionFromTable = false; // the feature needs the newest server: the warning has no check box
    int versionLineFormat = 0;
};

// The features an older server lacks, as the user reads them.
struct FeaturesReport {
    std::string text;
    bool lacksSome = false;
};

class HostFeatures {
public:
    // Keeps the server version: 235 for 0, never above the work station's own; returns it.
    static uint16_t SetServerVersion(session::profile::CProfile &p, uint16_t version);
    // Supported when version checks are skipped or the server's version reaches the feature's;
    // false for an id not in the table and for a feature this work station itself lacks. With
    // showDialog the user is warned of a lacking feature once per session (not during a live
    // reconnection), unless the user turned the warnings off.
    static bool IsFeatureSupported(session::profile::CProfile &p, const FeatureRequest &r,
                                   std::span<const Feature> table = kFeatures);
    // The same without a warning, for the checks the session itself makes.
    static bool IsFeatureSupported(const session::profile::CProfile &p, int stringId);
    static bool CheckRequiredVersion(const session::profile::CProfile &p, const VersionRequest &r);
    // The warning after connecting to an older server: the features it lacks, grouped by the
    // version that brings them (the supported ones too when forced); empty when it lacks none
    // and the report is not forced. The remote GUI counts only when it is allowed at all.
    static FeaturesReport UnsupportedFeaturesReport(const session::profile::CProfile &p, bool bForce, bool withDwm);
};

} // namespace connection
