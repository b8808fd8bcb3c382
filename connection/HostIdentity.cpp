// Host identification and the feature table.
#include "connection/HostIdentity.h"

#include "session/SessionTrace.h"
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

uint16_t decimal(std::string_view digits)
{
    unsigned v = 0;
    for (char c : digits)
        v = std::min(v * 10 + unsigned(c - '0'), 0xFFFFu);
    return uint16_t(v);
}

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::optional<size_t> featureIndex(int stringId)
{
    for (size_t i = 0; i < kFeatures.size(); ++i)
        if (kFeatures[i].stringId == stringId)
            return i;
    return std::nullopt;
}

uint16_t highestRequired()
{
    uint16_t v = 0;
    for (const Feature &f : kFeatures)
        v = std::max(v, f.requiredVersion);
    return v;
}

uint16_t requiredVersion(const Feature &f) { return f.requiredVersion ? f.requiredVersion : highestRequired(); }

bool supports(const session::profile::CProfile &p, const Feature &f)
{
    return p.m_bSkipVersionCheck || p.m_wServerVersion >= requiredVersion(f);
}

std::string versionText(uint16_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%02u", unsigned(v / 100), unsigned(v % 100));
    return text;
}

} // namespace

HostVersion ParseHostVersion(std::string_view text)
{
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
    size_t minorEnd = dot + 1;
    while (minorEnd < text.size() && isDigit(text[minorEnd]))
        ++minorEnd;
    return {decimal(text.substr(begin, end - begin)), decimal(text.substr(dot + 1, minorEnd - dot - 1))};
}

uint16_t HostFeatures::SetServerVersion(session::profile::CProfile &p, uint16_t version)
{
    p.m_wServerVersion = version == 0 ? kUnknownServerVersion : std::min(version, kWorkStationVersion);
    return p.m_wServerVersion;
}

bool HostFeatures::IsFeatureSupported(const session::profile::CProfile &p, int stringId)
{
    const std::optional<size_t> i = featureIndex(stringId);
    if (!i)
        return false;
    return supports(p, kFeatures[*i]);
}

std::string HostFeatures::UnsupportedFeaturesReport(const session::profile::CProfile &p, bool bForce, bool withDwm)
{
    std::string lacking, present;
    uint16_t highestNeeded = 0;
    std::vector<uint16_t> versions;
    for (const Feature &f : kFeatures)
        versions.push_back(requiredVersion(f));
    std::sort(versions.begin(), versions.end());
    versions.erase(std::unique(versions.begin(), versions.end()), versions.end());
    // One group per required version, in rising order; the version-0 entry needs the highest.
    for (uint16_t version : versions) {
        std::string group;
        for (const Feature &f : kFeatures) {
            if (requiredVersion(f) != version || (f.stringId == feature::kDwm && !withDwm))
                continue;
            std::string line = "\n" + std::string(f.name);
            if (f.requiredVersion == 0)
                line += " <<- " + msg::format(msg::kNeedsNewestServer);
            if (supports(p, f)) {
                present += line;
            } else {
                group += line;
                highestNeeded = std::max(highestNeeded, version);
            }
        }
        if (!group.empty())
            lacking += "\n" + msg::format(msg::kFeaturesOfVersion, versionText(version)) + group;
    }
    if (lacking.empty() && !bForce)
        return {};
    std::string report;
    if (!lacking.empty())
        report = "------------\n" +
                 msg::format(msg::kServerLacksFeatures, versionText(p.m_wServerVersion), versionText(highestNeeded)) +
                 "\n------------\n\n" + msg::format(msg::kNotSupportedList) + lacking;
    if (bForce)
        report += msg::format(msg::kSupportedList) + present;
    return report;
}

DwmSettings applicationDwmSettings()
{
    const CycleShell &app = cycleShell();
    return {app.dwmSupport(), app.dwmOptions(), app.dwmPortValue()};
}

bool DwmWanted(const DwmSettings &s) { return (s.options & 2 && s.portValue < 0) || s.support; }

uint8_t ComputeServerMode(bool dwmOn, const DwmSettings &s)
{
    if (!dwmOn)
        return 2;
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
    char byte[8];
    std::snprintf(byte, sizeof byte, " [0x%02x]", unsigned(mode));
    return out + byte;
}

void TakeReconnectAnswer(session::profile::CProfile &p, const session::ReconnectAnswer &a)
{
    p.m_tConnect = int64_t(std::time(nullptr));
    p.m_strHostSystem = a.systemText.substr(0, 31);
    p.m_strHostSerial = a.serialText.substr(0, 15);
    p.m_nHostLevel = a.level >= '0' && a.level <= '9' ? a.level - '0' : 0;
    p.m_wHostInfo = a.info;
    const HostVersion v = ParseHostVersion(p.m_strHostSystem);
    p.m_wHostMajor = v.major;
    p.m_wHostMinor = v.minor;
}

void TakeStartAnswer(session::profile::CProfile &p, const session::StartAnswer &a)
{
    TakeReconnectAnswer(p, session::ReconnectAnswer{a.rc, a.info, a.serverAddress, a.systemText, a.serialText, a.level});
    p.m_process = a.process + (p.IsNetworkLink() ? 0 : 1);
    SaveZAVProductEntry("serial", p.m_strHostSerial, "Q-Windows", "ORVEX");
}

void ResetHostIds(session::profile::CProfile &p, int16_t instance)
{
    if (p.m_bLiveReconnect)
        return;
    p.m_process = 0;
    p.m_oldinstance = p.m_instance = instance;
}

int StartAnswerError(int16_t rc) { return rc == -3 ? err::kStartMinus3 : err::kStartRefused + rc; }

} // namespace connection
