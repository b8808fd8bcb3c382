/*
 * Turns one line from a modem into a result code, that code into a call state, and the state into
 * text for the user. ParseResult matches the line against a table of words or a table of numbers
 * and gives NotAResult for text it does not recognise. CallEventOf adds the cause of a disconnect,
 * and CallStateText uses state and cause to pick a string resource. Nothing is kept between calls.
 */
#include "serial/modem/CallState.h"

#include "serial/modem/ModemStrings.h"

#include "platform/resources.h"

#include <charconv>

namespace serial::modem {
namespace {

struct Verbose {
    std::string_view text;
    AtCode code;
};
// V.250 numbers 0-4, 6-8; 5 and above 8 are extended CONNECT forms of the maker.
constexpr Verbose kVerbose[] = {
    {"OK", AtCode::Ok},           {"CONNECT", AtCode::Connect},        {"RING", AtCode::Ring},
    {"NO CARRIER", AtCode::NoCarrier}, {"ERROR", AtCode::Error},       {"NO DIALTONE", AtCode::NoDialtone},
    {"NO DIAL TONE", AtCode::NoDialtone}, {"BUSY", AtCode::Busy},     {"NO ANSWER", AtCode::NoAnswer},
};
// Indexed by the numeric code itself, so the order is fixed: 3 is NO CARRIER, 7 is BUSY. Slot 5
// has to be filled to keep the later codes in place.
constexpr AtCode kNumeric[] = {AtCode::Ok,        AtCode::Connect,    AtCode::Ring, AtCode::NoCarrier, AtCode::Error,
                               AtCode::Connect,   AtCode::NoDialtone, AtCode::Busy, AtCode::NoAnswer};

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::string text(uint32_t id) { return std::string(platform::resources::text(id)); }

} // namespace

AtResult ParseResult(std::string_view line)
{
    line = trim(line);
    if (line.empty())
        return {};
    if (line.find_first_not_of("0123456789") == std::string_view::npos) {
        unsigned n = 0;
        std::from_chars(line.data(), line.data() + line.size(), n);
        // Past the table, only up to three digits count as a CONNECT form: "12" gives Connect,
        // "2400" gives NotAResult. The rate is 0 because a numeric code carries none.
        return {n < std::size(kNumeric) ? kNumeric[n] : line.size() <= 3 ? AtCode::Connect : AtCode::NotAResult, 0};
    }
    // The whole line must match, in upper case. A bare "CONNECT" has to be caught here, since the
    // prefix tested below ends in a space.
    for (const Verbose &v : kVerbose)
        if (line == v.text)
            return {v.code, 0};
    constexpr std::string_view connect = "CONNECT ";
    if (line.starts_with(connect)) {
        const std::string_view rest = line.substr(connect.size());
        uint32_t rate = 0;
        // Parsing stops at the first character that is not a digit, so "CONNECT 33600/V42" gives
        // 33600; with no leading number the rate stays 0.
        std::from_chars(rest.data(), rest.data() + rest.size(), rate);
        return {AtCode::Connect, rate};
    }
    return {};
}

CallEvent CallEventOf(AtCode code)
{
    switch (code) {
    case AtCode::Connect: return {CallState::Connected};
    case AtCode::Ring: return {CallState::Ringback};
    case AtCode::Busy: return {CallState::Busy};
    case AtCode::NoCarrier: return {CallState::Disconnected, DisconnectMode::Unknown};
    case AtCode::NoAnswer: return {CallState::Disconnected, DisconnectMode::NoAnswer};
    case AtCode::NoDialtone: return {CallState::Disconnected, DisconnectMode::NoDialtone};
    case AtCode::Error: return {CallState::Disconnected, DisconnectMode::BadAddress};
    default: return {};
    }
}

std::string CallStateText(CallEvent event, uint32_t rate)
{
    switch (event.state) {
    case CallState::Idle: return text(kStateIdle);
    case CallState::DialTone: return text(kStateDialTone);
    case CallState::Dialing: return text(kStateDialing);
    case CallState::Proceeding: return text(kStateProceeding);
    case CallState::Ringback: return text(kStateRingback);
    case CallState::Busy: return text(kStateBusy);
    case CallState::SpecialInfo: return text(kStateSpecialInfo);
    case CallState::Connected: return rate ? text(kStateConnected) + " - " + std::to_string(rate) + " bps" : text(kStateConnected);
    case CallState::Disconnected:
        if (event.mode == DisconnectMode::None)
            return text(kDisconnectedOther);
        // The string ids must run in the order of DisconnectMode from Normal on: NoDialtone, 12
        // places after Normal, takes kDisconnectedFirst + 12. None would land one before the
        // first, hence its own branch above.
        return text(kDisconnectedFirst + uint32_t(event.mode) - uint32_t(DisconnectMode::Normal));
    case CallState::Unknown: break;
    }
    return text(kStateUnknown);
}

} // namespace serial::modem
