// The serial devices of this machine a COM port may stand for: the stable names udev gives
// (/dev/serial/by-id), then the USB and modem-class adapters, then the built-in ports that
// have a UART behind them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace serial {

// Each device once, in the order above; `root` stands for / (tests).
std::vector<std::string> SerialDevices(const std::filesystem::path &root = "/");

} // namespace serial
