#include "remotegui/CommandTrace.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "platform/bytes.h"
#include "remotegui/DwmPacket.h"
#include "remotegui/PropertyNames.h"
#include "terminal/CWMObj.h"
#include "terminal/WMEvents.h"

namespace remotegui {

namespace {

enum class Kind : uint8_t { S16, U32, Class, Event, Property, Window };

struct Field {
    const char *name;
    uint8_t at;
    Kind kind;
};

struct Layout {
    uint16_t code;
    std::initializer_list<Field> fields;
};

// The commands whose parameters the trace shows by name, at their offsets in the packet.
const Layout kLayouts[] = {
    {2, {{"win", 16, Kind::S16}, {"col", 18, Kind::S16}, {"row", 20, Kind::S16}, {"width", 22, Kind::S16},
         {"height", 24, Kind::S16}, {"Type", 26, Kind::Class}, {"style", 28, Kind::S16},
         {"father", 30, Kind::Window}, {"ioctl", 32, Kind::S16}}},
    {21, {{"win", 16, Kind::S16}, {"width", 18, Kind::S16}, {"height", 20, Kind::S16}}},
    {42, {{"win", 16, Kind::S16}}},
    {48, {{"pid", 16, Kind::S16}, {"win", 18, Kind::S16}, {"event", 20, Kind::Event}, {"mask", 22, Kind::S16},
          {"proc_seg", 24, Kind::S16}, {"proc", 26, Kind::U32}, {"callback_seg", 30, Kind::S16},
          {"callback", 32, Kind::U32}}},
    {57, {{"win", 16, Kind::S16}, {"father", 18, Kind::Window}}},
    {62, {{"mci", 16, Kind::U32}}},
    {63, {{"mci", 16, Kind::U32}, {"mode", 26, Kind::S16}, {"time", 34, Kind::U32}, {"insert", 38, Kind::U32},
          {"device", 42, Kind::S16}}},
    {69, {{"win", 16, Kind::S16}, {"col1", 18, Kind::S16}, {"row1", 20, Kind::S16}, {"col2", 22, Kind::S16},
          {"row2", 24, Kind::S16}, {"width", 26, Kind::S16}, {"bgcolor", 28, Kind::U32}, {"fgcolor", 32, Kind::U32},
          {"style", 36, Kind::S16}, {"fstyle", 38, Kind::S16}, {"shape", 40, Kind::S16}, {"mode", 42, Kind::S16}}},
    {97, {{"mci", 16, Kind::U32}, {"mode", 26, Kind::S16}, {"win", 30, Kind::U32}, {"start", 34, Kind::U32},
          {"stop", 38, Kind::U32}, {"device", 42, Kind::S16}}},
    {98, {{"mci", 16, Kind::U32}}},
    {99, {{"mci", 16, Kind::U32}}},
    {100, {{"action", 16, Kind::S16}, {"device", 18, Kind::S16}}},
    {106, {{"handler", 16, Kind::S16}, {"property", 20, Kind::Property}, {"action", 28, Kind::S16},
           {"value", 24, Kind::U32}, {"rc", 8, Kind::U32}}},
    {107, {{"event", 16, Kind::S16}}},
    {114, {{"handler", 16, Kind::S16}, {"property", 20, Kind::S16}, {"action", 24, Kind::S16}}},
    {131, {{"left", 16, Kind::S16}, {"top", 20, Kind::S16}, {"width", 24, Kind::S16}, {"height", 28, Kind::S16},
           {"father", 36, Kind::Window}}},
};

std::string FieldText(std::span<const uint8_t> p, const Field &f, const std::function<std::string(int32_t)> &describe)
{
    const int16_t s = int16_t(platform::loadLe16(p.data() + f.at));
    char text[96];
    switch (f.kind) {
    case Kind::U32:
        std::snprintf(text, sizeof text, "%u", unsigned(platform::loadLe32(p.data() + f.at)));
        return text;
    case Kind::Class:
        return std::to_string(s) + " (" + std::string(terminal::GetWClassName(s)) + ")";
    case Kind::Event:
        return std::to_string(s) + " (" + std::string(terminal::GetEventName(uint16_t(s))) + ")";
    case Kind::Property:
        return GetPropertyName(platform::loadLe32(p.data() + f.at));
    case Kind::Window:
        return std::to_string(s) + " (" + describe(s) + ")";
    case Kind::S16:
        break;
    }
    return std::to_string(s);
}

} // namespace

std::string DumpParameters(std::span<const uint8_t> packet, const std::function<std::string(int32_t)> &describeWindow)
{
    if (packet.size() < kDwmHeaderSize)
        return {};
    const uint16_t code = platform::loadLe16(packet.data());
    const size_t len = std::min<size_t>(packet.size(), std::max<uint32_t>(platform::loadLe32(packet.data() + 4),
                                                                          uint32_t(kDwmHeaderSize)));
    const auto layout = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                     [code](const Layout &l) { return l.code == code; });
    std::string out;
    if (layout != std::end(kLayouts)) {
        out = "\n\t----- Interpreted As:";
        for (const Field &f : layout->fields)
            if (size_t(f.at) + (f.kind == Kind::U32 || f.kind == Kind::Property ? 4 : 2) <= len)
                out += "\n\t" + std::string(f.name) + "=" + FieldText(packet, f, describeWindow);
        return out;
    }
    char head[40];
    std::snprintf(head, sizeof head, "\n\tData=%u bytes\n\t", unsigned(len - kDwmHeaderSize));
    out = head;
    for (size_t i = kDwmHeaderSize; i < len && i < kDwmHeaderSize + 64; ++i) {
        char two[4];
        std::snprintf(two, sizeof two, "%02x", unsigned(packet[i]));
        out += two;
    }
    return out;
}

} // namespace remotegui
