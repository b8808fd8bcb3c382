#include "remotegui/HostText.h"

#include <cstdint>

#include "platform/codepage.h"
#include "session/HostCharset.h"

namespace remotegui {

namespace {
// The host's euro sign and the ANSI one stand for each other outside the tables.
constexpr uint8_t kHostEuro = 0xE7, kAnsiEuro = 0x80;

uint8_t OemToAnsi(uint8_t b) { return platform::codepage::unicodeToAnsi(platform::codepage::oemToUnicode(b)); }
uint8_t AnsiToOem(uint8_t b) { return platform::codepage::unicodeToOem(platform::codepage::ansiToUnicode(b)); }
} // namespace

bool TextFromHost(std::string &text, size_t bound, bool keepOem, bool lineFeeds)
{
    const size_t room = bound == 0 ? SIZE_MAX : bound - 1;
    const size_t n = text.size();
    std::string out;
    out.reserve(text.size());
    size_t used = 0;
    for (; used < n; ++used) {
        const uint8_t b = uint8_t(text[used]);
        const bool pair = lineFeeds && b == '\r';
        if (out.size() + (pair ? 2 : 1) > room)
            break;
        uint8_t c = session::kHostToPc[b];
        if (!keepOem)
            c = b == kHostEuro ? kAnsiEuro : OemToAnsi(c);
        out += char(c);
        if (pair)
            out += '\n';
    }
    text = std::move(out);
    return used == n;
}

std::string &TextToHost(std::string &text, bool fromAnsi)
{
    size_t w = 0;
    for (size_t r = 0; r < text.size(); ++r) {
        uint8_t c = uint8_t(text[r]);
        if (fromAnsi && c == kAnsiEuro) {
            text[w++] = char(kHostEuro);
            continue;
        }
        if (fromAnsi)
            c = AnsiToOem(c);
        text[w++] = char(session::kPcToHost[c]);
        if (c == '\r' && r + 1 < text.size() && text[r + 1] == '\n')
            ++r;
    }
    text.resize(w);
    return text;
}

} // namespace remotegui
