#include "transfer/HostCommand.h"

namespace transfer {

namespace {

std::string_view conversionWord(int conversion)
{
    switch (conversion) {
    case 1: return "DOS";
    case 2: return "WINDOWS";
    default: return "";
    }
}

std::string options(bool replace, int conversion)
{
    std::string s = replace ? "REPLACE" : "SKIP";
    s += ' ';
    s += conversionWord(conversion);
    s += '\r';
    return s;
}

} // namespace

std::string quoteHostNames(std::string_view names, std::string_view hostFolder)
{
    std::string folder(hostFolder), drive;
    if (size_t colon = folder.find(':'); colon != std::string::npos) {
        drive = folder.substr(colon);
        folder.erase(colon);
    }
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    std::string out;
    size_t pos = 0;
    while (pos < names.size()) {
        size_t start = names.find_first_not_of(' ', pos);
        if (start == std::string_view::npos)
            break;
        size_t end = names.find(' ', start);
        std::string_view name = names.substr(start, end == std::string_view::npos ? end : end - start);
        out += '"';
        if (name.find_first_of("/:") != std::string_view::npos)
            out += name;
        else
            out += folder + std::string(name) + drive;
        out += "\" ";
        pos = end == std::string_view::npos ? names.size() : end;
    }
    return out;
}

std::string receiveCommand(std::string_view hostCommand, std::string_view quotedNames, bool replace,
                           int conversion)
{
    return std::string(hostCommand) + " SEND " + std::string(quotedNames) + " (" + options(replace, conversion);
}

std::string sendCommand(std::string_view hostCommand, std::string_view target, bool replace, int conversion)
{
    return std::string(hostCommand) + " REC " + std::string(target) + "(" + options(replace, conversion);
}

} // namespace transfer
