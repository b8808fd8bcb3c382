// A numbered message with its two parameters, as the program's subsystems post and send them,
// and the message numbers the platform layer itself gives a meaning to.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

using MessageId = uint32_t;
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
// Names a message target; 32 bits, so that records which once held a window handle keep their
// size. 0 names no target.
using TargetId = uint32_t;
using TimerId = uintptr_t;

struct Message {
    TargetId target = 0;
    MessageId id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    // The bytes a WM_COPYDATA carries (or any message whose sender hands over a copy of data).
    std::vector<uint8_t> data;
};

inline constexpr MessageId WM_QUIT = 0x0012;
inline constexpr MessageId WM_COPYDATA = 0x004A;
// Enables (wParam 1) or disables (0) a main window, while a modal dialog blocks every instance.
inline constexpr MessageId WM_ENABLE = 0x000A;

inline constexpr MessageId WM_COMMNOTIFY = 0x0044;
inline constexpr MessageId WM_TIMER = 0x0113;
inline constexpr MessageId WM_USER = 0x0400;
// Sent to a main window: 1 when its title holds the text the message carries (ignoring case).
inline constexpr MessageId WM_TITLECONTAINS = WM_USER + 2650;
// Sent to a main window: where its normal rectangle lies, for the next instance's window to be
// placed beside it (the packing is the instance block's).
inline constexpr MessageId WM_QUERYPLACEMENT = WM_USER + 2651;

// Private numbers of the main frame that the queue's order rule and the instance channel rely on.
// Every other private number belongs to the class that receives it.
inline constexpr MessageId WM_CLOSEREQUEST = WM_USER + 2568;
inline constexpr MessageId WM_OPENPROFILE = WM_USER + 2569;
inline constexpr MessageId WM_RECEIVECHAR = WM_USER + 2592;

} // namespace platform
