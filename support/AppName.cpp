// The caller's application name; see AppName.h.
#include "support/AppName.h"

#include "support/LinuxFacts.h"

#include <QCoreApplication>
#include <filesystem>

namespace support {

std::string callerAppName()
{
    std::string name = QCoreApplication::applicationName().toStdString();
    if (name.empty())
        name = std::filesystem::path(linux_facts::executablePath()).filename().string();
    return name;
}

std::string appNameOr(std::string_view given)
{
    return given.empty() ? callerAppName() : std::string(given);
}

} // namespace support
