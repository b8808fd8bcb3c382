// The stored settings of COM port n: section "COM%d Info" of a settings location with the five
// setting texts, the port's status, and the device the port name stands for on this system.
#pragma once

#include "serial/Dcb.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace serial {

// One settings location (the program's settings or a private settings file).
class SettingsLocation {
public:
    virtual ~SettingsLocation() = default;
    // The stored text; empty when missing.
    virtual std::string read(std::string_view section, std::string_view key) = 0;
    virtual void write(std::string_view section, std::string_view key, std::string_view value) = 0;
};

std::string ComSection(unsigned port);

// Loads the five settings over the defaults; false when one was missing (the missing ones keep
// the default).
bool LoadComCfg(SettingsLocation &location, unsigned port, DCB &dcb);
// Writes the five settings; the protocol is the code the port reports.
void SaveComCfg(SettingsLocation &location, unsigned port, DCB dcb, int flowCode);

enum ComStatus { kStatusUnset = 0, kStatusDisabled = 1, kStatusEnabled = 2, kStatusSet = 3 };
void SetComStatus(SettingsLocation &app, unsigned port, int status);
int GetComStatus(SettingsLocation &app, unsigned port);
inline void ResetComStatus(SettingsLocation &app, unsigned port) { SetComStatus(app, port, kStatusUnset); }
inline bool IsComStatusDisabled(SettingsLocation &app, unsigned port) { return GetComStatus(app, port) == kStatusDisabled; }

// "Serial COMs To Explore": 4 when missing, at most 40 (a negative value reads as 40).
uint32_t ComsToExplore(std::optional<int64_t> stored);

// The device of "COMn": the key "Device" of the port's section, else /dev/ttyS<n-1> when that
// exists, else /dev/ttyUSB<n-1>.
std::filesystem::path ComDevice(SettingsLocation &app, unsigned port);
// Stores the device "COMn" stands for from the next opening on.
void SetComDevice(SettingsLocation &app, unsigned port, std::string_view device);


} // namespace serial
