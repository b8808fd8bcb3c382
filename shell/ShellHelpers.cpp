// Program-wide small helpers; see ShellHelpers.h.
#include "shell/ShellHelpers.h"

#include "platform/bytes.h"
#include "platform/codepage.h"
#include "support/MsgBoxes.h"

#include <algorithm>
#include <new>
#include <optional>
#include <stdexcept>

namespace app {

// Manages plain byte buffers, reports system errors, and converts a list of texts to and from its
// counted archive form. In that form a count comes first, then each text behind a length prefix of
// variable size. Store writes single-byte texts only, while Load also accepts wide ones and
// converts them through wideToAnsi. Load checks each count and length against the bytes left
// before using it.
bool EnsureBuffer(std::vector<uint8_t> &buffer, size_t wanted, size_t *fill)
{
    if (fill)
        *fill = 0;
    // Swapping with an empty vector gives the memory back, which clear() need not do. The old
    // content is lost when the buffer was too small.
    if (wanted == 0 || buffer.size() < wanted)
        std::vector<uint8_t>().swap(buffer);
    // A buffer that is not empty here is large enough; it keeps its size and its old bytes.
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
    // The buffer never shrinks and old bytes stay in front of the zeros. Growing may move the
    // storage, so spans from earlier calls must not be used afterwards.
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

namespace {

// The archive's length prefix of a text.
void writeStringLength(platform::LeWriter &w, size_t length)
{
    // Length 200 takes one byte; 300 takes 0xFF and a 16-bit 300. 0xFFFE is the wide marker and
    // 0xFFFF announces the 32-bit form, so 65534 and above go into 32 bits.
    if (length < 0xFF) {
        w.u8(uint8_t(length));
    } else if (length < 0xFFFE) {
        w.u8(0xFF);
        w.u16(uint16_t(length));
    } else {
        w.u8(0xFF);
        w.u16(0xFFFF);
        w.u32(uint32_t(length));
    }
}

// For a wide text the length counts 16-bit units, not bytes.
struct StringLength {
    uint32_t length = 0;
    bool wide = false;
};

// Reads a length prefix; a wide text's marker (0xFF 0xFFFE) comes before its own prefix.
std::optional<StringLength> readStringLength(platform::LeReader &r)
{
    StringLength out;
    // Two rounds are enough: one for the wide marker and one for the length proper. A second
    // marker is refused.
    for (int marker = 0; marker < 2; ++marker) {
        const uint8_t small = r.u8();
        if (!r.ok())
            return std::nullopt;
        if (small < 0xFF) {
            out.length = small;
            return out;
        }
        const uint16_t medium = r.u16();
        if (!r.ok())
            return std::nullopt;
        if (medium == 0xFFFE) {
            if (out.wide)
                return std::nullopt;
            out.wide = true;
            continue;
        }
        if (medium < 0xFFFE) {
            out.length = medium;
            return out;
        }
        out.length = r.u32();
        // 0xFFFFFFFF announces a 64-bit length, far beyond any list this program reads.
        if (!r.ok() || out.length == 0xFFFFFFFFu)
            return std::nullopt;
        return out;
    }
    return std::nullopt;
}

std::string wideToAnsi(std::span<const uint8_t> utf16le)
{
    std::string text;
    text.reserve(utf16le.size() / 2);
    // An odd last byte is ignored.
    for (size_t i = 0; i + 1 < utf16le.size(); i += 2) {
        char32_t c = char32_t(utf16le[i] | (utf16le[i + 1] << 8));
        // A surrogate pair becomes one character: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. A surrogate without its partner is passed on as it is.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < utf16le.size()) {
            const char32_t low = char32_t(utf16le[i + 2] | (utf16le[i + 3] << 8));
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        text.push_back(char(platform::codepage::unicodeToAnsi(c)));
    }
    return text;
}

} // namespace

std::vector<uint8_t> CStrList::Store() const
{
    std::vector<uint8_t> out;
    platform::LeWriter w(out);
    w.u32(uint32_t(m_strings.size()));
    for (const std::string &s : m_strings) {
        writeStringLength(w, s.size());
        w.bytes({reinterpret_cast<const uint8_t *>(s.data()), s.size()});
    }
    return out;
}

// Fills a local list and moves it into m_strings only at the end, so a throw leaves the previous
// list unchanged. Bytes after the last text are ignored.
void CStrList::Load(std::span<const uint8_t> bytes)
{
    platform::LeReader r(bytes);
    const uint32_t count = r.u32();
    if (!r.ok())
        throw std::runtime_error("string list: " + std::to_string(bytes.size()) + " bytes hold no count");
    // Each text takes at least its 1-byte length, so a count beyond that cannot be true.
    if (count > kMaxStrings || count > r.remaining())
        throw std::runtime_error("string list: count " + std::to_string(count) + " does not fit " +
                                 std::to_string(bytes.size()) + " bytes");
    std::vector<std::string> strings;
    strings.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The offset is taken before the prefix is read, so the error names where the prefix
        // starts.
        const size_t at = bytes.size() - r.remaining();
        const std::optional<StringLength> prefix = readStringLength(r);
        if (!prefix)
            throw std::runtime_error("string list: text " + std::to_string(i) + " has no whole length at offset " +
                                     std::to_string(at));
        // Computed in 64 bits because doubling a large 32-bit length would wrap: 0x80000000 units
        // would become 0 bytes and pass the comparison with the bytes left.
        const uint64_t size = uint64_t(prefix->length) * (prefix->wide ? 2 : 1);
        if (prefix->length > kMaxStringLength || size > r.remaining())
            throw std::runtime_error("string list: text " + std::to_string(i) + " has length " +
                                     std::to_string(prefix->length) + " beyond the " +
                                     std::to_string(r.remaining()) + " bytes left");
        const std::span<const uint8_t> text = r.bytes(size_t(size));
        if (prefix->wide)
            strings.push_back(wideToAnsi(text));
        else
            strings.emplace_back(reinterpret_cast<const char *>(text.data()), text.size());
    }
    m_strings = std::move(strings);
}

} // namespace app
