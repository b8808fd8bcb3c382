// Messages between running instances of the program (close requests, a profile to open, the
// external editor's texts): each instance listens on a local socket of its own in the
// per-user runtime folder, and a peer of another user is refused at both ends.
//
//     InstanceChannel channel(m_nwin, frame.id());          // this instance's main window
//     InstanceLink(other).post(WM_OPENPROFILE, useCount);   // to another instance
#pragma once

#include "platform/message.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace platform {

class InstanceChannelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// <runtimeDir>/instance-<n>.sock
std::filesystem::path instanceSocketPath(uint32_t instance);

// The listening end: delivers what other instances post or send to this instance's window,
// on the main thread. A socket left behind by a dead instance of the same number is replaced;
// a live one is not (InstanceChannelError).
class InstanceChannel {
public:
    // What went wrong with a peer (refused user, broken frame, refused message); by default a
    // Qt warning.
    using ErrorHandler = std::function<void(const std::string &)>;

    InstanceChannel(uint32_t instance, TargetId window, ErrorHandler onError = {});
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel &) = delete;
    InstanceChannel &operator=(const InstanceChannel &) = delete;

private:
    struct Listener;
    std::unique_ptr<Listener> m_listener;
};

// The sending end, for one other instance. The socket's path is fixed when the link is made.
// Every failure throws InstanceChannelError naming the instance and what went wrong; an
// instance that does not answer in time is a failure, never a hang.
class InstanceLink {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{2000};

    explicit InstanceLink(uint32_t instance);

    // Queues the message for the instance's window; returns once the instance took it.
    void post(MessageId id, WParam wParam = 0, LParam lParam = 0, std::span<const uint8_t> data = {},
              std::chrono::milliseconds timeout = kDefaultTimeout) const;
    // Runs the window's handler and returns its answer (WM_COPYDATA, a close request that is
    // waited for).
    LResult send(MessageId id, WParam wParam = 0, LParam lParam = 0, std::span<const uint8_t> data = {},
                 std::chrono::milliseconds timeout = kDefaultTimeout) const;

private:
    LResult transfer(bool send, MessageId id, WParam wParam, LParam lParam, std::span<const uint8_t> data,
                     std::chrono::milliseconds timeout) const;

    uint32_t m_instance;
    std::filesystem::path m_path;
};

} // namespace platform
