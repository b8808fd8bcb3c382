// Encoding and checked decoding of the instance channel's frames.
#include "platform/instanceframe.h"

#include "platform/bytes.h"

#include <algorithm>
#include <cstdio>

namespace platform::instanceframe {
namespace {

std::string hex(uint64_t v)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
    return text;
}

} // namespace

bool carriedBetweenInstances(MessageId id)
{
    return id == WM_CLOSEREQUEST || id == WM_OPENPROFILE || id == WM_COPYDATA || id == WM_ENABLE
           || id == WM_TITLECONTAINS || id == WM_QUERYPLACEMENT;
}

std::vector<uint8_t> encodeRequest(const Request &r)
{
    std::vector<uint8_t> out;
    LeWriter w(out);
    w.u32(kMagic);
    w.u8(kVersion);
    w.u8(uint8_t(r.kind));
    w.u32(r.id);
    w.u64(uint64_t(r.wParam));
    w.u64(uint64_t(r.lParam));
    w.u32(uint32_t(r.data.size()));
    w.bytes(r.data);
    return out;
}

std::vector<uint8_t> encodeAnswer(const Answer &a)
{
    std::vector<uint8_t> out;
    LeWriter w(out);
    w.u32(kMagic);
    w.u8(uint8_t(a.status));
    w.u64(uint64_t(a.result));
    return out;
}

RequestReader::State RequestReader::feed(std::span<const uint8_t> bytes)
{
    if (m_state == State::Complete && !bytes.empty())
        return fail(std::to_string(bytes.size()) + " bytes after the end of the frame");
    while (m_state == State::NeedMore && !bytes.empty()) {
        // Never holds more than the frame announced.
        size_t take = std::min(bytes.size(), m_expected - m_buffer.size());
        m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.begin() + take);
        bytes = bytes.subspan(take);
        if (m_buffer.size() < m_expected)
            return m_state;
        if (!m_headerRead) {
            m_headerRead = true;
            if (parseHeader() == State::Broken || m_buffer.size() < m_expected)
                continue;
        }
        m_request.data.assign(m_buffer.begin() + kRequestHeaderSize, m_buffer.end());
        m_state = State::Complete;
        if (!bytes.empty())
            return fail(std::to_string(bytes.size()) + " bytes after the end of the frame");
    }
    return m_state;
}

RequestReader::State RequestReader::parseHeader()
{
    LeReader r(m_buffer);
    uint32_t magic = r.u32();
    uint8_t version = r.u8();
    uint8_t kind = r.u8();
    m_request.id = r.u32();
    m_request.wParam = WParam(r.u64());
    m_request.lParam = LParam(r.u64());
    uint32_t length = r.u32();
    if (magic != kMagic)
        return fail("frame magic " + hex(magic) + " is not " + hex(kMagic));
    if (version != kVersion)
        return fail("frame version " + std::to_string(version) + " is not " + std::to_string(kVersion));
    if (kind != uint8_t(Kind::Post) && kind != uint8_t(Kind::Send))
        return fail("frame kind " + std::to_string(kind) + " is neither post (1) nor send (2)");
    m_request.kind = Kind(kind);
    if (length > kMaxDataSize)
        return fail("data length " + std::to_string(length) + " of message " + hex(m_request.id) +
                    " exceeds the limit of " + std::to_string(kMaxDataSize) + " bytes");
    m_expected = kRequestHeaderSize + length;
    return State::NeedMore;
}

RequestReader::State RequestReader::fail(std::string error)
{
    m_error = std::move(error);
    m_state = State::Broken;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    return m_state;
}

std::optional<Answer> decodeAnswer(std::span<const uint8_t> bytes)
{
    if (bytes.size() != kAnswerSize)
        return std::nullopt;
    LeReader r(bytes);
    if (r.u32() != kMagic)
        return std::nullopt;
    uint8_t status = r.u8();
    if (status > uint8_t(Status::NoTarget))
        return std::nullopt;
    return Answer{Status(status), LResult(r.u64())};
}

} // namespace platform::instanceframe
