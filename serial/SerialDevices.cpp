#include "serial/SerialDevices.h"

#include <algorithm>
#include <fstream>
#include <regex>

namespace serial {

namespace {

// The entries of a folder whose names match, sorted, with their paths as seen from /.
std::vector<std::string> entries(const std::filesystem::path &root, const std::string &folder, const std::regex &name)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(root / folder.substr(1), ec))
        if (std::regex_match(entry.path().filename().string(), name))
            found.push_back(folder + "/" + entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

// A built-in port has a UART when the kernel gives it a type other than 0 ("unknown").
bool hasUart(const std::filesystem::path &root, const std::string &device)
{
    std::ifstream type(root / "sys/class/tty" / std::filesystem::path(device).filename() / "type");
    int value = 0;
    return type >> value && value != 0;
}

} // namespace

std::vector<std::string> SerialDevices(const std::filesystem::path &root)
{
    std::vector<std::string> devices = entries(root, "/dev/serial/by-id", std::regex(".+"));
    for (const std::string &adapter : entries(root, "/dev", std::regex("tty(USB|ACM)[0-9]+")))
        devices.push_back(adapter);
    for (const std::string &builtin : entries(root, "/dev", std::regex("ttyS[0-9]+")))
        if (hasUart(root, builtin))
            devices.push_back(builtin);
    return devices;
}

} // namespace serial
