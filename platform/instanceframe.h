// The frames of the instance channel: one request (a message posted or sent to another running
// instance) and one answer per connection, little-endian, field by field.
//
// Request: u32 magic "OXWM", u8 version 1, u8 kind (1 post, 2 send), u32 message number,
// u64 wParam, u64 lParam, u32 data length, data.
// Answer:  u32 magic "OXWM", u8 status, u64 result (the handler's answer to a send).
#pragma once

#include "platform/message.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::instanceframe {

inline constexpr uint32_t kMagic = 0x4D57584F; // "OXWM"
inline constexpr uint8_t kVersion = 1;
inline constexpr size_t kRequestHeaderSize = 30;
inline constexpr size_t kAnswerSize = 13;
// An editor command is cut to 259 bytes by its receiver; 64 KiB leaves room to spare while no
// peer can make us hold more.
inline constexpr uint32_t kMaxDataSize = 64 * 1024;

enum class Kind : uint8_t { Post = 1, Send = 2 };

enum class Status : uint8_t {
    Done = 0,      // posted, or sent and answered
    Refused = 1,   // a message that does not travel between instances
    NoTarget = 2,  // the receiving window is gone
};

// Only these travel between instances: close requests, a profile to open, the editor's texts,
// the enabling of main windows and the question about a window's title.
bool carriedBetweenInstances(MessageId id);

struct Request {
    Kind kind = Kind::Post;
    MessageId id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::vector<uint8_t> data;
};

struct Answer {
    Status status = Status::Done;
    LResult result = 0;
};

std::vector<uint8_t> encodeRequest(const Request &r);
std::vector<uint8_t> encodeAnswer(const Answer &a);

// Gathers one request from the bytes of a connection as they arrive.
class RequestReader {
public:
    enum class State { NeedMore, Complete, Broken };

    // Takes the next bytes; once Complete or Broken, further bytes break the frame.
    State feed(std::span<const uint8_t> bytes);
    State state() const { return m_state; }
    // What is wrong with a broken frame, naming the field and its value.
    const std::string &error() const { return m_error; }
    const Request &request() const { return m_request; }
    size_t received() const { return m_buffer.size(); }
    // The whole frame's size once the header is in, else the header's.
    size_t expected() const { return m_expected; }

private:
    State fail(std::string error);
    State parseHeader();

    std::vector<uint8_t> m_buffer;
    size_t m_expected = kRequestHeaderSize;
    bool m_headerRead = false;
    State m_state = State::NeedMore;
    std::string m_error;
    Request m_request;
};

// An answer from exactly the bytes that arrived, or nothing when they are not one.
std::optional<Answer> decodeAnswer(std::span<const uint8_t> bytes);

} // namespace platform::instanceframe
