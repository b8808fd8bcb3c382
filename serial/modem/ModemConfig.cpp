/*
 * Reads, updates and builds the binary configuration block of a modem, and reduces its settings to
 * the values a call uses. Reading and updating both go through settingsAt, which checks the
 * block's own offset and size fields before the settings are touched. Numbers are loaded and
 * stored as little-endian bytes at fixed positions, so the layout does not depend on how the
 * compiler arranges MODEMSETTINGS. NewDevConfig must therefore write the same field order that
 * GetModemCfg reads.
 */
#include "serial/modem/ModemConfig.h"

#include "platform/bytes.h"

#include <algorithm>

namespace serial::modem {
namespace {

// 56 + 4 - 12 = 48 bytes, which is also the offset NewDevConfig gives the settings, directly
// behind this header.
constexpr size_t kCommConfigHeader = kProviderSizeAt + 4 - kCommConfigAt; // dwSize to dwProviderSize
// The DCB follows 8 bytes of COMMCONFIG fields (12 + 8) and ends at 20 + 28 = 48, where the
// provider subtype begins.
constexpr size_t kDcbAt = 20;
constexpr size_t kDcbSize = 28;

const uint8_t *bytes(std::string_view s) { return reinterpret_cast<const uint8_t *>(s.data()); }
uint8_t *bytes(std::string &s) { return reinterpret_cast<uint8_t *>(s.data()); }

// Where the settings start, once the block is known to hold them whole.
std::optional<size_t> settingsAt(std::string_view block)
{
    if (block.size() < kProviderSizeAt + 4)
        return std::nullopt;
    const uint32_t offset = platform::loadLe32(bytes(block) + kProviderOffsetAt);
    const uint32_t size = platform::loadLe32(bytes(block) + kProviderSizeAt);
    if (offset == 0 || size < kModemSettingsSize)
        return std::nullopt;
    // The offset counts from the COMMCONFIG, not from the block's start. It is compared with
    // `left` first so that the subtraction cannot wrap. A new block of 108 bytes has left = 96 and
    // offset = 48, which leaves exactly the 48 needed; at 107 bytes it would be rejected.
    const size_t left = block.size() - kCommConfigAt;
    if (offset > left || left - offset < kModemSettingsSize)
        return std::nullopt;
    return kCommConfigAt + offset;
}

} // namespace

std::optional<MODEMSETTINGS> GetModemCfg(std::string_view block)
{
    const auto at = settingsAt(block);
    if (!at)
        return std::nullopt;
    const uint8_t *p = bytes(block) + *at;
    MODEMSETTINGS s;
    // The order here is the order in the block. Eleven fields of 4 bytes make 44, and the variable
    // portion fills the last 4 of the 48.
    uint32_t *fields[] = {&s.dwActualSize,          &s.dwRequiredSize,         &s.dwDevSpecificOffset, &s.dwDevSpecificSize,
                          &s.dwCallSetupFailTimer,  &s.dwInactivityTimeout,    &s.dwSpeakerVolume,     &s.dwSpeakerMode,
                          &s.dwPreferredModemOptions, &s.dwNegotiatedModemOptions, &s.dwNegotiatedDCERate};
    for (uint32_t *f : fields) {
        *f = platform::loadLe32(p);
        p += 4;
    }
    std::copy(p, p + 4, s.abVariablePortion.begin());
    return s;
}

bool SetModemCfg(std::string &block, const MODEMSETTINGS &settings)
{
    const auto at = settingsAt(block);
    if (!at)
        return false;
    // Written only after the check above, so a false return leaves the block as it was. The
    // subtype lies in the COMMCONFIG and is counted from the block's start, while the offsets
    // below count from the settings.
    platform::storeLe32(bytes(block) + kProviderSubTypeAt, kModemProviderSubType);
    uint8_t *p = bytes(block) + *at;
    platform::storeLe32(p + 16, settings.dwCallSetupFailTimer);
    platform::storeLe32(p + 20, settings.dwInactivityTimeout);
    platform::storeLe32(p + 24, settings.dwSpeakerVolume);
    platform::storeLe32(p + 28, settings.dwSpeakerMode);
    return true;
}

std::string NewDevConfig(const MODEMSETTINGS &settings)
{
    const size_t providerOffset = kCommConfigHeader;
    // 12 + 48 + 48 = 108 bytes. The zero fill supplies each field not stored below, including the
    // DCB's parity (none) and stop bits (one).
    std::string block(kCommConfigAt + providerOffset + kModemSettingsSize, '\0');
    uint8_t *b = bytes(block);
    platform::storeLe32(b, uint32_t(block.size()));
    platform::storeLe32(b + kCommConfigAt, uint32_t(block.size() - kCommConfigAt)); // COMMCONFIG dwSize
    platform::storeLe16(b + kCommConfigAt + 4, 0x100);                              // wVersion
    // DCB: 115200 8N1, binary, DTR on, RTS/CTS handshake, DC1/DC3.
    uint8_t *dcb = b + kDcbAt;
    platform::storeLe32(dcb, kDcbSize);
    platform::storeLe32(dcb + 4, 115200);
    platform::storeLe32(dcb + 8, 0x1u | 0x4u | (1u << 4) | (2u << 12));
    platform::storeLe16(dcb + 14, 2048);
    platform::storeLe16(dcb + 16, 512);
    dcb[18] = 8;
    dcb[21] = 0x11;
    dcb[22] = 0x13;
    platform::storeLe32(b + kProviderSubTypeAt, kModemProviderSubType);
    platform::storeLe32(b + kProviderOffsetAt, uint32_t(providerOffset));
    platform::storeLe32(b + kProviderSizeAt, kModemSettingsSize);
    uint8_t *p = b + kCommConfigAt + providerOffset;
    for (uint32_t v : {settings.dwActualSize, settings.dwRequiredSize, settings.dwDevSpecificOffset, settings.dwDevSpecificSize,
                       settings.dwCallSetupFailTimer, settings.dwInactivityTimeout, settings.dwSpeakerVolume,
                       settings.dwSpeakerMode, settings.dwPreferredModemOptions, settings.dwNegotiatedModemOptions,
                       settings.dwNegotiatedDCERate}) {
        platform::storeLe32(p, v);
        p += 4;
    }
    std::copy(settings.abVariablePortion.begin(), settings.abVariablePortion.end(), p);
    return block;
}

CallSettings CallSettingsOf(const MODEMSETTINGS &s)
{
    CallSettings c;
    // A stored 0 leaves the default of 50 seconds in place; a stored 300 is cut to 255. The
    // inactivity timeout has no counterpart in CallSettings and is not passed on.
    if (s.dwCallSetupFailTimer != 0)
        c.callSetupSeconds = std::min<uint32_t>(s.dwCallSetupFailTimer, 255);
    // V.250 L0 and L1 are both low.
    c.speakerVolume = s.dwSpeakerVolume == MDMVOL_HIGH ? 3 : s.dwSpeakerVolume == MDMVOL_MEDIUM ? 2 : 1;
    // M1 is "on until the carrier comes", the nearest to both the dialing and the call set-up modes.
    c.speakerMode = s.dwSpeakerMode == MDMSPKR_OFF ? 0 : s.dwSpeakerMode == MDMSPKR_ON ? 2 : 1;
    // Values outside the known constants have fallen through to 1 for both volume and mode; mode 3
    // is never produced.
    return c;
}

} // namespace serial::modem
