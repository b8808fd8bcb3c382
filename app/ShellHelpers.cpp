// Program-wide small helpers; see ShellHelpers.h.
#include "app/ShellHelpers.h"

#include "platform/bytes.h"
#include "support/MsgBoxes.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace app {

bool EnsureBuffer(std::vector<uint8_t> &buffer, size_t wanted, size_t *fill)
{
    if (fill)
        *fill = 0;
    if (wanted == 0 || buffer.size() < wanted)
        std::vector<uint8_t>().swap(buffer);
    if (wanted == 0 || !buffer.empty())
        return true;
    try {
        buffer.assign(wanted, 0);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

std::span<uint8_t> GrowBuffer(std::vector<uint8_t> &buffer, size_t newSize)
{
    if (newSize > buffer.size())
        buffer.resize(newSize, 0);
    return buffer;
}

void FreeBuffer(std::vector<uint8_t> &buffer, size_t *fill) { EnsureBuffer(buffer, 0, fill); }

void ReverseBytes(std::span<uint8_t> bytes) { std::reverse(bytes.begin(), bytes.end()); }

void ReportLastError(std::string_view action, std::string_view name)
{
    std::string text(action);
    if (!name.empty())
        text.append(" - ").append(name);
    ShowLastError(text.c_str(), true, false, nullptr);
}

std::vector<uint8_t> CStrList::Store() const
{
    std::vector<uint8_t> out;
    platform::LeWriter w(out);
    w.u32(uint32_t(m_strings.size()));
    for (const std::string &s : m_strings) {
        w.u32(uint32_t(s.size()));
        w.bytes({reinterpret_cast<const uint8_t *>(s.data()), s.size()});
    }
    return out;
}

void CStrList::Load(std::span<const uint8_t> bytes)
{
    platform::LeReader r(bytes);
    const uint32_t count = r.u32();
    if (!r.ok())
        throw std::runtime_error("string list: " + std::to_string(bytes.size()) + " bytes hold no count");
    // Each text takes at least its 4-byte length, so a count beyond that cannot be true.
    if (count > kMaxStrings || count > r.remaining() / 4)
        throw std::runtime_error("string list: count " + std::to_string(count) + " does not fit " +
                                 std::to_string(bytes.size()) + " bytes");
    std::vector<std::string> strings;
    strings.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = r.u32();
        if (!r.ok() || length > kMaxStringLength || length > r.remaining())
            throw std::runtime_error("string list: text " + std::to_string(i) + " has length " +
                                     std::to_string(length) + " beyond the " + std::to_string(r.remaining()) +
                                     " bytes left");
        const std::span<const uint8_t> text = r.bytes(length);
        strings.emplace_back(reinterpret_cast<const char *>(text.data()), text.size());
    }
    m_strings = std::move(strings);
}

} // namespace app
