// The events a window object can offer the host, in the order of every object's event table,
// and the host's registration of a callback for one of them with the record it gets back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace terminal {

enum WEvent : uint16_t {
    wEVENT_KeyScan = 0x11, wEVENT_KeyDown = 0x12, wEVENT_KeyUp = 0x14, wEVENT_KeyPress = 0x18,
    wEVENT_Click = 0x21, wEVENT_Context = 0x22, wEVENT_Move = 0x24, wEVENT_Resize = 0x31,
    wEVENT_GotFocus = 0x41, wEVENT_Terminate = 0x42, wEVENT_Change = 0x44,
    wEVENT_LostFocus = 0x48, wEVENT_Scroll = 0x81, wEVENT_MciEnd = 0x100, wEVENT_Timer = 0x101,
};

struct EventInfo {
    uint16_t code;
    std::string_view name;
};
inline constexpr EventInfo kEventList[] = {
    {wEVENT_KeyScan, "wEVENT_KeyScan"},     {wEVENT_KeyDown, "wEVENT_KeyDown"},
    {wEVENT_KeyUp, "wEVENT_KeyUp"},         {wEVENT_KeyPress, "wEVENT_KeyPress"},
    {wEVENT_Click, "wEVENT_Click"},         {wEVENT_Context, "wEVENT_Context"},
    {wEVENT_Move, "wEVENT_Move"},           {wEVENT_Resize, "wEVENT_Resize"},
    {wEVENT_GotFocus, "wEVENT_GotFocus"},   {wEVENT_Terminate, "wEVENT_Terminate"},
    {wEVENT_Change, "wEVENT_Change"},       {wEVENT_LostFocus, "wEVENT_LostFocus"},
    {wEVENT_Scroll, "wEVENT_Scroll"},       {wEVENT_MciEnd, "wEVENT_MciEnd"},
    {wEVENT_Timer, "wEVENT_Timer"},
};

constexpr size_t GetEventCount() { return std::size(kEventList); }
// The event's name, empty for a code not in the list.
std::string_view GetEventName(uint16_t code);

// Event table entries: not offered, offered without a callback, else callback n - 1.
inline constexpr uint16_t kEventNotAvailable = 0xFFFE, kEventNoCallback = 0xFFFF;

// The host's registration of one callback, as its callback command carries it after the
// command's 16-byte header. The host data comes back unchanged in every record.
struct CCallBack {
    static constexpr size_t kPacketSize = 79; // header and parameters
    uint16_t npid = 0, win = 0, event = 0, mask = 0;
    uint16_t procSegment = 0;
    uint32_t procOffset = 0;
    uint16_t callbackSegment = 0;
    uint32_t callbackOffset = 0;
    uint32_t msgtime1 = 0, msgtime2 = 0;
    uint16_t msgtime3 = 0;
    uint8_t msgtime4 = 0;
    std::array<uint8_t, 32> run_time{};

    // None when the packet is shorter than the command.
    static std::optional<CCallBack> FromCommand(std::span<const uint8_t> packet);
    std::string Describe() const;
};

// The 24 bytes of event data of a record.
struct EventData {
    uint16_t wParam1 = 0, wParam2 = 0;
    uint32_t lParam1 = 0, lParam2 = 0;
    std::array<uint8_t, 6> sParam1{}, sParam2{};
};

// The 99-byte event record the remote GUI hands to the host program.
inline constexpr size_t kDwmMsgSize = 99;
using DWMMSG = std::array<uint8_t, kDwmMsgSize>;
DWMMSG BuildDwmMsg(const CCallBack &callback, const EventData &data);

// Keys the object's own keyboard handling takes: they raise no input event.
struct KeyState {
    bool shift = false, ctrl = false, alt = false;
    bool scrollLock = false, numLock = false, capsLock = false;
};
bool IsNavigationKey(uint32_t virtualKey, const KeyState &keys);
// The key-state flags of an input event's record.
uint32_t KeyStateFlags(const KeyState &keys);

// Virtual keys the window objects look at.
namespace vk {
inline constexpr uint32_t Back = 0x08, Tab = 0x09, Return = 0x0D, Escape = 0x1B, End = 0x23,
                          Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28,
                          Insert = 0x2D, Delete = 0x2E;
}

} // namespace terminal
