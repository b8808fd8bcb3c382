// The configuration block a phone book keeps for a modem ("comm/datamodem" layout, little-endian):
// a 12-byte provider header, a COMMCONFIG with its DCB, and the MODEMSETTINGS it points at. The
// block is kept byte for byte; only the settings a call applies are read from it, and only
// the four a user changes are written into it.
#pragma once

#include "serial/modem/ModemDevice.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace serial::modem {

inline constexpr uint32_t MDMVOL_LOW = 0, MDMVOL_MEDIUM = 1, MDMVOL_HIGH = 2;
inline constexpr uint32_t MDMSPKR_OFF = 0, MDMSPKR_DIAL = 1, MDMSPKR_ON = 2, MDMSPKR_CALLSETUP = 3;
// The modem provider's subtype, set in every block before it is used.
inline constexpr uint32_t kModemProviderSubType = 6;

inline constexpr size_t kCommConfigAt = 12;           // after the provider header
inline constexpr size_t kProviderSubTypeAt = 48;      // dwProviderSubType, from the block's start
inline constexpr size_t kProviderOffsetAt = 52;       // dwProviderOffset: from kCommConfigAt
inline constexpr size_t kProviderSizeAt = 56;
inline constexpr size_t kModemSettingsSize = 48;

struct MODEMSETTINGS {
    uint32_t dwActualSize = kModemSettingsSize;
    uint32_t dwRequiredSize = kModemSettingsSize;
    uint32_t dwDevSpecificOffset = 0;
    uint32_t dwDevSpecificSize = 0;
    uint32_t dwCallSetupFailTimer = 50; // seconds
    uint32_t dwInactivityTimeout = 0;
    uint32_t dwSpeakerVolume = MDMVOL_LOW;
    uint32_t dwSpeakerMode = MDMSPKR_CALLSETUP;
    uint32_t dwPreferredModemOptions = 0;
    uint32_t dwNegotiatedModemOptions = 0;
    uint32_t dwNegotiatedDCERate = 0;
    std::array<uint8_t, 4> abVariablePortion{};
    bool operator==(const MODEMSETTINGS &) const = default;
};

// The settings of a block; nullopt when it holds none: too short, a provider offset of 0, a
// provider size below 48, or settings that would lie past its end.
std::optional<MODEMSETTINGS> GetModemCfg(std::string_view block);
// Writes dwCallSetupFailTimer, dwInactivityTimeout, dwSpeakerVolume and dwSpeakerMode into the
// block and sets its subtype; false (the block unchanged) when it holds no settings.
bool SetModemCfg(std::string &block, const MODEMSETTINGS &settings);
// A block of this layout for a modem that has none yet, with these settings.
std::string NewDevConfig(const MODEMSETTINGS &settings = {});

// What the modem is told: ATS7 (0 keeps the modem's 50), ATL, ATM.
CallSettings CallSettingsOf(const MODEMSETTINGS &settings);

} // namespace serial::modem
