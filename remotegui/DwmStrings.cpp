#include "remotegui/DwmStrings.h"

#include <cstdio>

namespace remotegui {

std::string CodeOutOfRangeText(unsigned code, unsigned count)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "Unknown remote GUI command %u (0x%04x): the commands end below %u.", code, code,
                  count);
    return buf;
}

std::string NoHandlerText(unsigned code, std::string_view name)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "The remote GUI command %u (0x%04x) %.*s is not available in this version.", code,
                  code, int(name.size()), name.data());
    return buf;
}

std::string NoMemoryText(size_t bytes)
{
    return "Not enough memory for a remote GUI packet of " + std::to_string(bytes) + " bytes.";
}

std::string AnswerCutText(size_t bytes, size_t kept)
{
    return "The answer of " + std::to_string(bytes) + " bytes was cut to " + std::to_string(kept) + " bytes.";
}

std::string MediaNotAvailableText(std::string_view command)
{
    return "Sound, video and printers are not available: " + std::string(command) + ".";
}

std::string SoundIndexText(unsigned index)
{
    return "There is no system sound " + std::to_string(index) + ": the sounds are numbered 0 to 18.";
}

} // namespace remotegui
