// The texts of modem calls by number; RegisterModemStrings adds them at start-up.
#pragma once

#include "platform/resources.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace serial::modem {

inline constexpr uint32_t kLongerSetupNotStored = 10001;
inline constexpr uint32_t kOfferLongerSetup = 10002;
inline constexpr uint32_t kLineInUse = 10093;
inline constexpr uint32_t kModemNotOpened = 10102;
inline constexpr uint32_t kCallFailed = 10111;
inline constexpr uint32_t kStateDialTone = 10112;
inline constexpr uint32_t kStateDialing = 10113;
inline constexpr uint32_t kStateProceeding = 10114;
inline constexpr uint32_t kStateRingback = 10115;
inline constexpr uint32_t kStateBusy = 10116;
inline constexpr uint32_t kStateIdle = 10117;
inline constexpr uint32_t kStateSpecialInfo = 10118;
inline constexpr uint32_t kDisconnectedFirst = 10119; // normal, then the modes in their order
inline constexpr uint32_t kDisconnectedOther = 10132;
inline constexpr uint32_t kStateConnected = 10133;
inline constexpr uint32_t kStateUnknown = 10134;
inline constexpr uint32_t kNoModems = 10143;
inline constexpr uint32_t kNoNumber = 10144;
inline constexpr uint32_t kNoDevice = 10146;
inline constexpr uint32_t kNumberRefused = 10148;
inline constexpr uint32_t kModemRefused = 10149;
inline constexpr uint32_t kNoDialResult = 10150;
inline constexpr uint32_t kCallCancelled = 12093;

void RegisterModemStrings();
// The text of a number with each "{}" replaced by the next argument.
inline std::string ModemText(uint32_t id, std::initializer_list<std::string_view> args = {})
{
    return platform::resources::format(id, args);
}

} // namespace serial::modem
