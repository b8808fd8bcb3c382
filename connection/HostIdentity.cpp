// Host identification and the connection mode.
#include "connection/HostIdentity.h"

#include "connection/CycleMessages.h"
#include "connection/CycleShell.h"

#include "support/RegStore.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <vector>

namespace connection {
namespace {

// Turns what the host and the settings say into profile fields, mode bytes and error codes. Start
// and reconnect answers share one path: TakeStartAnswer first lets TakeReconnectAnswer store the
// host's texts, level and version, then adds the process number and saves the serial. The mode
// functions mirror each other, so a bit set in ComputeServerMode needs its counterpart in
// GetServerModeText. This helper expects digits only, gives 0 for an empty text and stops at
// 65535, so 70000 becomes 65535.
uint16_t decimal(std::string_view digits)
{
    unsigned v = 0;
    for (char c : digits)
        v = std::min(v * 10 + unsigned(c - '0'), 0xFFFFu);
    return uint16_t(v);
}

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

} // namespace

HostVersion ParseHostVersion(std::string_view text)
{
    // The last dot counts: 3.4.5 gives major 4 and minor 5. Without a dot the result is a default
    // HostVersion.
    const size_t dot = text.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    // Back over anything that is not a digit, then over the digits of the major number.
    size_t end = dot;
    while (end > 0 && !isDigit(text[end - 1]))
        --end;
    size_t begin = end;
    while (begin > 0 && isDigit(text[begin - 1]))
        --begin;
    // The minor number ends at the first non-digit, so 4.20b gives 20 and a dot with nothing after
    // it gives 0.
    size_t minorEnd = dot + 1;
    while (minorEnd < text.size() && isDigit(text[minorEnd]))
        ++minorEnd;
    return {decimal(text.substr(begin, end - begin)), decimal(text.substr(dot + 1, minorEnd - dot - 1))};
}

DwmSettings applicationDwmSettings()
{
    const CycleShell &app = cycleShell();
    return {app.dwmSupport(), app.dwmOptions(), app.dwmPortValue()};
}

// Either is enough: DWM support itself, or option bit 2 together with a negative port value.
bool DwmWanted(const DwmSettings &s) { return (s.options & 2 && s.portValue < 0) || s.support; }

uint8_t ComputeServerMode(bool dwmOn, const DwmSettings &s)
{
    if (!dwmOn)
        return 2;
    // All three values have 5 in their low three bits, which GetServerModeText tests: 13 adds 0x08
    // and 21 adds 0x10. With support and options 5 the mode is 21 | 0x40 = 0x55.
    uint8_t mode = !s.support ? 13 : (s.options & 1) ? 21 : 5;
    if (s.options & 2 && s.portValue < 0)
        mode |= 0x20;
    if (s.options & 4)
        mode |= 0x40;
    return mode;
}

std::string GetServerModeText(uint8_t mode)
{
    std::string out;
    if ((mode & 7) == 5) {
        out = msg::format(msg::kModeRemoteGui);
        std::vector<std::string> parts;
        if (mode & 0x20)
            parts.push_back(msg::format(msg::kModeHostPort));
        if (mode & 0x40)
            parts.push_back(msg::format(msg::kModeImages));
        parts.push_back(msg::format(mode & 0x08 ? msg::kModeNoSupport : mode & 0x10 ? msg::kModeNewDisplay
                                                                                    : msg::kModePlainDisplay));
        out += " ( ";
        for (size_t i = 0; i < parts.size(); ++i)
            out += (i ? ", " : "") + parts[i];
        out += " ) ";
    } else {
        out = msg::format(msg::kModeTerminal);
    }
    // Eight bytes are just enough for the seven characters of a text like [0x55] with its leading
    // space, and the terminating zero.
    char byte[8];
    std::snprintf(byte, sizeof byte, " [0x%02x]", unsigned(mode));
    return out + byte;
}

void TakeReconnectAnswer(session::profile::CProfile &p, const session::ReconnectAnswer &a)
{
    p.m_tConnect = int64_t(std::time(nullptr));
    p.m_strHostSystem = a.systemText.substr(0, 31);
    p.m_strHostSerial = a.serialText.substr(0, 15);
    // A level that is not a digit character counts as 0.
    p.m_nHostLevel = a.level >= '0' && a.level <= '9' ? a.level - '0' : 0;
    p.m_wHostInfo = a.info;
    // The version is read from the stored text, so anything beyond its 31 characters has no
    // effect.
    const HostVersion v = ParseHostVersion(p.m_strHostSystem);
    p.m_wHostMajor = v.major;
    p.m_wHostMinor = v.minor;
}

void TakeStartAnswer(session::profile::CProfile &p, const session::StartAnswer &a)
{
    TakeReconnectAnswer(p, session::ReconnectAnswer{a.rc, a.info, a.serverAddress, a.systemText, a.serialText, a.level});
    // Off a network link the process number is kept one higher than the host sent: 4 becomes 5.
    p.m_process = a.process + (p.IsNetworkLink() ? 0 : 1);
    SaveZAVProductEntry("serial", p.m_strHostSerial, "Q-Windows", "ORVEX");
}

void ResetHostIds(session::profile::CProfile &p, int16_t instance)
{
    // A live reconnection keeps its process and instance numbers, as the session goes on.
    if (p.m_bLiveReconnect)
        return;
    p.m_process = 0;
    p.m_oldinstance = p.m_instance = instance;
}

// Only -3 has a code of its own; other values shift the base, so -1 gives kStartRefused - 1.
int StartAnswerError(int16_t rc) { return rc == -3 ? err::kStartMinus3 : err::kStartRefused + rc; }

} // namespace connection
