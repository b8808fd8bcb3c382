/*
 * Converts a text between host and PC bytes through the character tables, adjusting line ends on
 * the way, and leaves the result in the same string.
 */
#include "remotegui/HostText.h"

#include <cstdint>

#include "session/HostCharset.h"

namespace remotegui {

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
        // With room 3, "ab" and a carriage return stop here: the pair would need 4, so "ab" is
        // kept and the result is false.
        if (out.size() + (pair ? 2 : 1) > room)
            break;
        out += char(keepOem ? session::kHostToPc[b] : session::HostByteToAnsi(b));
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
        const uint8_t c = uint8_t(text[r]);
        text[w++] = char(fromAnsi ? session::AnsiByteToHost(c) : session::kPcToHost[c]);
        // c was read before the write, which may have replaced text[r]; w never passes r, so
        // unread bytes stay intact.
        if (c == '\r' && r + 1 < text.size() && text[r + 1] == '\n')
            ++r;
    }
    text.resize(w);
    return text;
}

} // namespace remotegui
