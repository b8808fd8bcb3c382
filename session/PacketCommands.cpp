// The command-name table of the packet protocol.
#include "session/PacketCommands.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

namespace session {
namespace {

constexpr std::pair<int16_t, std::string_view> kNames[] = {
    {100, "WHO"}, {101, "START"}, {102, "STOP"}, {103, "WHERE"}, {104, "CONNECT"}, {105, "LIGHT"},
    {108, "SC_OPEN"}, {109, "SC_CLOSE"}, {110, "SC_LOCATE"}, {111, "SC_READ"}, {112, "SC_WRITE"},
    {113, "SC_CREATE"}, {400, "CREATE"}, {401, "OPEN"}, {402, "READ"}, {403, "WRITE"}, {404, "CLOSE"},
    {405, "FIND"}, {406, "FIND_NEXT"}, {407, "SIZE"}, {409, "READBLOCK"}, {410, "WRITEBLOCK"},
    {411, "DIR_READ"}, {412, "ERASE"}, {413, "SESSIONLIST"}, {500, "NEWSTART"}, {501, "TCP_READ"},
    {502, "TCP_WRITE"}, {503, "TCP_XFER_NOTIFY"}, {504, "FILEEXIST"}, {505, "APPEND"},
    {506, "RECONNECT"}, {507, "ENCRYPT"}, {508, "START_DWM"}, {509, "CMD_EXEC_ORVEX"},
    {801, "CMD_PRS_READ"}, {802, "CMD_PRS_WRITE"}, {803, "CMD_PRS_XFER_NOTIFY"},
    {804, "CMD_PRS_FILEEXIST"}, {805, "CMD_PRS_APPEND"}, {806, "CMD_PRS_OPEN"},
    {807, "CMD_PRS_CLOSE"}, {808, "CMD_PRS_CREATE"}, {809, "CMD_PRS_ERASE"},
};
static_assert(std::size(kNames) == 44);

} // namespace

std::string_view commandName(int16_t code)
{
    for (auto [c, name] : kNames)
        if (c == code)
            return name;
    return "Unknown";
}

// Every packet carries its caption: formatting it for each exchange cost more than the rest of
// the exchange's set-up, so each code's caption is made once and kept.
const std::string &packetCaption(int16_t code)
{
    static std::mutex mutex;
    static std::map<int16_t, const std::string> captions;
    const std::lock_guard lock(mutex);
    if (const auto known = captions.find(code); known != captions.end())
        return known->second;
    char head[32];
    std::snprintf(head, sizeof head, "Packet #%u(0x%02x)-", unsigned(uint16_t(code)), unsigned(uint16_t(code)));
    return captions.emplace(code, std::string(head).append(commandName(code))).first->second;
}

} // namespace session
