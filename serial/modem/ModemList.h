// The user's own list of modems in the program's settings, section "Modems": "Count", then
// "Modem%u Name", "Modem%u Device", "Modem%u Init" and "Modem%u Speed" from 1. The list is what
// the user entered; nothing is probed to fill it.
#pragma once

#include "serial/PortSettings.h"
#include "serial/modem/ModemDevice.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace serial::modem {

// At most this many modems are read.
inline constexpr size_t kMaxModems = 32;

// Modems whose name or device is missing, or whose name came before, are left out.
std::vector<ModemDevice> LoadModemList(SettingsLocation &settings);
void SaveModemList(SettingsLocation &settings, const std::vector<ModemDevice> &modems);

// Why the modem cannot join the list (empty name, a name the list has, no device, a control character
// in the init string); empty when it can. `self` is the
// index of the modem being edited, so its own name does not count.
std::string CheckModem(const ModemDevice &modem, const std::vector<ModemDevice> &list, size_t self = size_t(-1));

// The names, in order.
std::vector<std::string> ListDevices(const std::vector<ModemDevice> &modems);
// The index of the modem of that name (letter case ignored); the list's size when none has it,
// -1 for an empty name.
std::ptrdiff_t FindDeviceByName(const std::vector<ModemDevice> &modems, std::string_view name);

} // namespace serial::modem
