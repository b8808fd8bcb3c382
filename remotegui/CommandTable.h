// The DWM command table: one row per command code with its name, its handler and how its
// result is taken. The table is data, checked when the program is compiled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace remotegui {

class CDwm;

// A handler gets the executor and the command buffer (at least the packet's length, zeroed past
// what arrived) and returns the answer's rc.
using DwmHandler = int32_t (*)(CDwm &, std::span<uint8_t> packet);

inline constexpr size_t kCommandCount = 173;

// The protocol gives the command a handler; without this bit the code is answered -1.
inline constexpr uint8_t kCmdHandled = 0x01;
// Under application option 512 the command runs in the terminal view's back end.
inline constexpr uint8_t kCmdRouted = 0x02;
// The executor's own result is taken as a signed 16-bit value.
inline constexpr uint8_t kCmdLocal16 = 0x04;

struct CommandRow {
    std::string_view name;
    DwmHandler handler; // null: none in this build yet (a handled command then answers -1)
    uint8_t flags;
};

// The row of a code below kCommandCount.
const CommandRow &GetCommandRow(uint16_t code);
// The name of a code, "Cmd Out of Range !!" past the table.
std::string_view GetCommandName(uint16_t code);
// Whether a handled command has its handler in this build ("Implemented" of the command list).
bool IsImplemented(uint16_t code);
// One line of the debug menu's command list: "%-15s [0x%04x - %d]".
std::string DescribeCommand(uint16_t code);

// Command codes the executor refers to by name.
enum DwmCode : uint16_t {
    kCwInit = 0, kCwFinish = 1, kCwGetWindow = 15, kCwWinStat = 42, kCwProcedure = 48, kCwData = 79, kCwGetMsg = 80,
    kCtVidSupported = 159,
};

} // namespace remotegui
