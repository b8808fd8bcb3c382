// What a modem says to a command line (V.250 result codes, verbose or numeric) and the call
// states the dialer shows for them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace serial::modem {

enum class AtCode { NotAResult, Ok, Connect, Ring, NoCarrier, Error, NoDialtone, Busy, NoAnswer };

struct AtResult {
    AtCode code = AtCode::NotAResult;
    uint32_t rate = 0; // of "CONNECT <rate>"; 0 when the modem gave none
};

// One line the modem sent, without its CR LF. Verbose texts with V1, numbers with V0.
AtResult ParseResult(std::string_view line);

enum class CallState { Idle, DialTone, Dialing, Proceeding, Ringback, Busy, SpecialInfo, Connected, Disconnected, Unknown };
enum class DisconnectMode {
    None, Normal, Unknown, Reject, Pickup, Forwarded, Busy, NoAnswer, BadAddress, Unreachable,
    Congestion, Incompatible, Unavail, NoDialtone
};

struct CallEvent {
    CallState state = CallState::Unknown;
    DisconnectMode mode = DisconnectMode::None;
    bool operator==(const CallEvent &) const = default;
};

// The call state a dial's final result stands for (Ok and NotAResult give Unknown).
CallEvent CallEventOf(AtCode code);
// The status text of a state; a connection names its rate when there is one.
std::string CallStateText(CallEvent event, uint32_t rate);

} // namespace serial::modem
