// The queue's order rule: socket and serial notifications wait for the other messages, so that
// keyboard, timer and command messages are never starved by a busy host connection.
#pragma once

#include "platform/message.h"

#include <optional>

namespace platform {

// A notification is WM_COMMNOTIFY or any message numbered WM_RECEIVECHAR or higher. Before one
// is dispatched, every waiting message numbered 0 .. the returned bound goes first, whether it
// was posted before or after the notification. The bound leaves out WM_RECEIVECHAR for a
// WM_RECEIVECHAR or WM_COMMNOTIFY, unless `receiveCharFirst` (the emulation engine asks that
// waiting socket events go before any notification); a higher private message always lets a
// waiting WM_RECEIVECHAR go first. Other messages go at once (no bound).
constexpr std::optional<MessageId> servedBefore(MessageId id, bool receiveCharFirst)
{
    if (id != WM_COMMNOTIFY && id < WM_RECEIVECHAR)
        return std::nullopt;
    const bool socketOrSerial = id == WM_RECEIVECHAR || id == WM_COMMNOTIFY;
    return socketOrSerial && !receiveCharFirst ? WM_RECEIVECHAR - 1 : WM_RECEIVECHAR;
}

} // namespace platform
