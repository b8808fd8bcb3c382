/*
 * Keeps the settings of a COM port as texts in one section per port, with DcbTexts converting them
 * to and from the DCB. Loading starts from the defaults and lays each recognised text over them,
 * while saving writes all five. The status and device of a port share its section but are read and
 * written on their own.
 */
#include "serial/PortSettings.h"

#include "serial/DcbTexts.h"

#include "platform/paths.h"

#include <cstdlib>
#include <strings.h>

namespace serial {
namespace {

// Indexed by ComStatus, so the order must follow that enum.
constexpr std::array<std::string_view, 4> kStatusTexts{"Unset", "Disabled", "Enabled", "Set"};

} // namespace

std::string ComSection(unsigned port) { return "COM" + std::to_string(port) + " Info"; }

bool LoadComCfg(SettingsLocation &location, unsigned port, DCB &dcb)
{
    SetDefaultDcb(dcb);
    const std::string section = ComSection(port);
    bool complete = true;
    auto take = [&](std::string_view key, bool (*set)(DCB &, std::string_view)) {
        std::string text = location.read(section, key);
        if (text.size() > 79)
            text.resize(79);
        // An empty text counts as missing; one that the setter does not know also keeps the
        // default but leaves the result true.
        if (text.empty()) {
            complete = false;
            return;
        }
        set(dcb, text);
    };
    take("Baud", SetSpeed);
    take("Parity", SetParity);
    take("Word", SetWordLength);
    take("Stop", SetStopBits);
    take("Protocol", SetProtocolText);
    return complete;
}

void SaveComCfg(SettingsLocation &location, unsigned port, DCB dcb, int flowCode)
{
    const std::string section = ComSection(port);
    location.write(section, "Baud", SpeedText(dcb).text);
    location.write(section, "Parity", ParityText(dcb).text);
    location.write(section, "Word", WordText(dcb).text);
    location.write(section, "Stop", StopText(dcb).text);
    location.write(section, "Protocol", std::string("E").append(std::to_string(flowCode < 0 ? 0 : flowCode)));
}

void SetComStatus(SettingsLocation &app, unsigned port, int status)
{
    const bool known = status >= 0 && status < int(kStatusTexts.size());
    // "Undefined" matches no entry of the table, so GetComStatus reads it back as Unset.
    app.write(ComSection(port), "Status", known ? kStatusTexts[size_t(status)] : "Undefined");
}

int GetComStatus(SettingsLocation &app, unsigned port)
{
    const std::string text = app.read(ComSection(port), "Status");
    for (size_t i = 0; i < kStatusTexts.size(); ++i)
        if (text.size() == kStatusTexts[i].size() && strncasecmp(text.c_str(), kStatusTexts[i].data(), text.size()) == 0)
            return int(i);
    return kStatusUnset;
}

uint32_t ComsToExplore(std::optional<int64_t> stored)
{
    if (!stored)
        return 4;
    // A stored -1 becomes 4294967295 here and so ends at the cap of 40.
    const uint32_t n = uint32_t(*stored);
    return n > 39 ? 40 : n;
}

std::filesystem::path ComDevice(SettingsLocation &app, unsigned port)
{
    if (std::string device = app.read(ComSection(port), "Device"); !device.empty())
        return device;
    // Ports 0 and 1 both give index 0, since port - 1 would wrap around for an unsigned 0.
    const std::string index = std::to_string(port == 0 ? 0 : port - 1);
    std::filesystem::path builtin = "/dev/ttyS" + index;
    std::error_code ec;
    if (std::filesystem::exists(builtin, ec))
        return builtin;
    return "/dev/ttyUSB" + index;
}

void SetComDevice(SettingsLocation &app, unsigned port, std::string_view device)
{
    app.write(ComSection(port), "Device", device);
}

} // namespace serial
