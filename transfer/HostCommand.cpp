/*
 * Builds the text of the SEND and REC command lines. quoteHostNames checks and quotes the names,
 * and receiveCommand puts its result into the line; both command builders close with the same
 * options text, whose final CR ends the line. They join their arguments unchanged, so checking has
 * to happen before they are called.
 */
#include "transfer/HostCommand.h"

namespace transfer {

namespace {

std::string_view conversionWord(int conversion)
{
    switch (conversion) {
    case 1: return "DOS";
    case 2: return "WINDOWS";
    // Other values give no word, and the options then read "SKIP " or "REPLACE " with the blank
    // directly before the CR.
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

bool IsCommandLineName(std::string_view name)
{
    for (const char c : name)
        if (uint8_t(c) < 0x20 || c == 0x7F || c == '"')
            return false;
    return true;
}

std::string CommandLineNameRefusedText(std::string_view name)
{
    std::string shown;
    for (const char c : name)
        shown += uint8_t(c) < 0x20 || c == 0x7F ? '?' : c;
    return "The name \"" + shown + "\" holds a control character or a double quote and cannot be given to the host.";
}

std::optional<std::string> quoteHostNames(const std::vector<std::string> &names, std::string_view hostFolder,
                                          std::string *refused)
{
    auto refuse = [&](std::string_view name) -> std::optional<std::string> {
        if (refused)
            *refused = std::string(name);
        return std::nullopt;
    };
    if (!IsCommandLineName(hostFolder))
        return refuse(hostFolder);
    std::string folder(hostFolder), drive;
    // The colon stays with the drive part: "/USR:B" splits into "/USR" and ":B", and an empty
    // folder becomes "/" below.
    if (size_t colon = folder.find(':'); colon != std::string::npos) {
        drive = folder.substr(colon);
        folder.erase(colon);
    }
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    std::string out;
    for (const std::string &name : names) {
        // Empty names are passed over, so the result can be an empty string; that differs from
        // none, which means a refusal.
        if (name.empty())
            continue;
        if (!IsCommandLineName(name))
            return refuse(name);
        out += '"';
        if (name.find_first_of("/:") != std::string::npos)
            out += name;
        else
            out += folder + name + drive;
        out += "\" ";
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
