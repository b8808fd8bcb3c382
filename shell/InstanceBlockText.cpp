// Text form of the shared instance block; see InstanceBlockText.h.
#include "shell/InstanceBlockText.h"

#include <cctype>
#include <limits>

namespace app {

namespace {

// Smallest text of one entry: six one-digit numbers with their blanks plus the hWnd, and four
// empty texts; of one profile use: an empty name and a one-digit count.
constexpr size_t kMinInstanceText = 2 * 7 + 4;
// Three bytes: the zero byte that ends an empty name, one digit and its blank.
constexpr size_t kMinProfileText = 1 + 2;

// Numbers end in a blank and texts in a zero byte; Reader depends on both to find the next field.
class Writer {
public:
    void number(uint64_t v) { m_text += std::to_string(v) + ' '; }
    bool text(const std::string &s, const char *field, std::string *error)
    {
        // Such a text is refused, not trimmed, so that what is stored reads back the same. Leading
        // blanks, for one, would be swallowed when Reader skips the blanks after a number.
        if (!fitsBlockText(s)) {
            if (error)
                *error = std::string("instance block: ") + field + " '" + s.substr(0, 40)
                         + "' cannot be stored (longer than 255 bytes, a zero byte or leading blanks)";
            return false;
        }
        m_text += s;
        m_text += '\0';
        return true;
    }
    std::string &result() { return m_text; }

private:
    std::string m_text;
};

// Walks the block from m_pos without going past its end. A failed read returns nothing and leaves
// its message in error, after which the caller has to stop.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> block) : m_block(block) {}

    size_t remaining() const { return m_block.size() - m_pos; }

    std::optional<uint64_t> number(const char *field, uint64_t max)
    {
        uint64_t v = 0;
        size_t digits = 0;
        while (m_pos < m_block.size() && std::isdigit(m_block[m_pos])) {
            v = v * 10 + (m_block[m_pos++] - '0');
            // Tested after each digit, so v cannot overflow 64 bits under the limits used here,
            // however many digits follow. With the limit 65535, the text 65536 fails at its fifth
            // digit, when 6553 becomes 65536.
            if (v > max)
                return fail(field, "is out of range");
            ++digits;
        }
        if (digits == 0)
            return fail(field, "is no number");
        // The zero byte is not a blank to isspace, so an empty text right after a number is kept.
        while (m_pos < m_block.size() && std::isspace(m_block[m_pos]))
            ++m_pos;
        return v;
    }

    std::optional<std::string> text(const char *field)
    {
        const size_t start = m_pos;
        while (m_pos < m_block.size() && m_block[m_pos] != 0) {
            // Tested before the step, so a text of exactly kBlockTextMax bytes passes if its zero
            // byte follows, and one more byte fails.
            if (m_pos - start >= kBlockTextMax)
                return failText(field, "is longer than 255 bytes");
            ++m_pos;
        }
        if (m_pos == m_block.size())
            return failText(field, "runs past the end of the block");
        std::string s(reinterpret_cast<const char *>(m_block.data()) + start, m_pos - start);
        ++m_pos;
        return s;
    }

    std::string error;

private:
    std::nullopt_t fail(const char *field, const char *what)
    {
        // The offset is where reading stopped, after any digits already taken, not the start of
        // the field.
        error = std::string("instance block: ") + field + " at offset " + std::to_string(m_pos) + " " + what;
        return std::nullopt;
    }
    std::optional<std::string> failText(const char *field, const char *what)
    {
        fail(field, what);
        return std::nullopt;
    }

    std::span<const uint8_t> m_block;
    size_t m_pos = 0;
};

constexpr uint64_t k16 = std::numeric_limits<uint16_t>::max();
constexpr uint64_t k32 = std::numeric_limits<uint32_t>::max();

} // namespace

// Turns any text into one that passes fitsBlockText: cut at the first zero byte, stripped of
// leading blanks, then shortened. The blanks go before the length cut, so they use up none of the
// room.
std::string blockText(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return std::string(text.substr(start, kBlockTextMax));
}

bool fitsBlockText(std::string_view text)
{
    // The empty test has to come before front(), which is undefined on an empty view.
    return text.size() <= kBlockTextMax && text.find('\0') == std::string_view::npos
           && (text.empty() || !std::isspace(static_cast<unsigned char>(text.front())));
}

// The order of the fields is the whole format, as no names are stored, so a change here needs the
// same change in parseInstanceBlock. The size is compared only once the text is complete; a text
// that just fills the capacity is accepted, and a failure hands out nothing partial.
std::optional<std::string> formatInstanceBlock(const InstanceBlockContents &c, size_t capacity,
                                               std::string *error)
{
    Writer w;
    w.number(c.m_hLockWnd);
    // The cast to 32 bits makes a counter of -1 come out as 4294967295, within the parser's k32
    // limit; the parser casts it back to -1.
    w.number(uint32_t(c.m_nCounter));
    w.number(c.m_nColorSlot);
    w.number(c.instances.size());
    for (const CInstance &e : c.instances) {
        w.number(e.m_hWnd);
        if (!w.text(e.m_strProfile, "profile", error) || !w.text(e.m_strServer, "server", error)
            || !w.text(e.m_strKeyboard, "keyboard", error) || !w.text(e.m_strAddress, "address", error))
            return std::nullopt;
        w.number(e.m_wPort);
        w.number(e.m_nColorSlot);
        w.number(e.m_bConnected);
        w.number(e.m_wInstance);
        w.number(e.m_wHostPid);
        w.number(e.m_wTsClient);
    }
    w.number(c.profiles.size());
    for (const CQpfSess &p : c.profiles) {
        if (!w.text(p.m_strName, "profile use", error))
            return std::nullopt;
        w.number(p.m_wCount);
    }
    if (w.result().size() > capacity) {
        if (error)
            *error = "instance block: " + std::to_string(w.result().size()) + " bytes of text do not fit into "
                     + std::to_string(capacity) + " (" + std::to_string(c.instances.size()) + " instances, "
                     + std::to_string(c.profiles.size()) + " profiles)";
        return std::nullopt;
    }
    return std::move(w.result());
}

std::optional<InstanceBlockContents> parseInstanceBlock(std::span<const uint8_t> block, std::string *error)
{
    InstanceBlockContents c;
    // An empty block, or one that starts with a zero byte, is no error but a block without
    // instances or profiles. Formatted text starts with a digit, so the two cannot be confused.
    if (block.empty() || block[0] == 0)
        return c;
    Reader r(block);
    auto fail = [&]() -> std::optional<InstanceBlockContents> {
        if (error)
            *error = r.error;
        return std::nullopt;
    };
    // Each read is made only if the one before it worked, so testing the last value covers them
    // all and the error names the first field that failed.
    auto lock = r.number("lock window", k32);
    auto counter = lock ? r.number("counter", k32) : std::nullopt;
    auto slot = counter ? r.number("colour slot", k16) : std::nullopt;
    auto count = slot ? r.number("instance count", k32) : std::nullopt;
    if (!count)
        return fail();
    // One entry takes at least 18 bytes, so with 180 bytes left a count of 11 is refused here,
    // before any entry is read.
    if (*count > r.remaining() / kMinInstanceText) {
        if (error)
            *error = "instance block: instance count " + std::to_string(*count) + " is more than the block can hold";
        return std::nullopt;
    }
    c.m_hLockWnd = uint32_t(*lock);
    c.m_nCounter = int32_t(uint32_t(*counter));
    c.m_nColorSlot = uint8_t(*slot);
    for (uint64_t i = 0; i < *count; ++i) {
        CInstance e;
        auto wnd = r.number("window", k32);
        auto profile = wnd ? r.text("profile") : std::nullopt;
        auto server = profile ? r.text("server") : std::nullopt;
        auto kbd = server ? r.text("keyboard") : std::nullopt;
        auto address = kbd ? r.text("address") : std::nullopt;
        auto port = address ? r.number("port", k16) : std::nullopt;
        auto colour = port ? r.number("colour slot", k16) : std::nullopt;
        auto connected = colour ? r.number("connected", k32) : std::nullopt;
        auto inst = connected ? r.number("instance", k16) : std::nullopt;
        auto pid = inst ? r.number("host process", k16) : std::nullopt;
        auto ts = pid ? r.number("client id", k16) : std::nullopt;
        if (!ts)
            return fail();
        e.m_hWnd = uint32_t(*wnd);
        e.m_strProfile = *profile;
        e.m_strServer = *server;
        e.m_strKeyboard = *kbd;
        e.m_strAddress = *address;
        e.m_wPort = uint16_t(*port);
        e.m_nColorSlot = uint8_t(*colour);
        e.m_bConnected = uint32_t(*connected);
        e.m_wInstance = uint16_t(*inst);
        e.m_wHostPid = uint16_t(*pid);
        e.m_wTsClient = uint16_t(*ts);
        c.instances.push_back(std::move(e));
    }
    auto nProfiles = r.number("profile count", k32);
    if (!nProfiles)
        return fail();
    // The added one allows for a last count without its blank, which Reader accepts: a zero byte
    // and one digit are 2 bytes, and 2 / 3 alone would give 0 and refuse that profile.
    if (*nProfiles > r.remaining() / kMinProfileText + 1) {
        if (error)
            *error = "instance block: profile count " + std::to_string(*nProfiles)
                     + " is more than the block can hold";
        return std::nullopt;
    }
    for (uint64_t i = 0; i < *nProfiles; ++i) {
        auto name = r.text("profile use");
        auto n = name ? r.number("use count", k16) : std::nullopt;
        if (!n)
            return fail();
        c.profiles.push_back({*name, uint16_t(*n)});
    }
    // Bytes after the last profile are not looked at, so leftovers behind the text are ignored.
    return c;
}

} // namespace app
