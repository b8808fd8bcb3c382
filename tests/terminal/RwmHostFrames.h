// The host's side of the window-manager link in the tests: command frames as a host program
// sends them, and the answer frames the work station sends back read field by field.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/bytes.h"

namespace terminal::test {

using Bytes = std::vector<uint8_t>;

// F7 57, the check word that makes the XOR of all words 0, number, options, command, total
// length, data.
inline Bytes hostFrame(uint8_t seqnr, uint16_t command, Bytes data = {}, uint8_t options = 0)
{
    Bytes f(10 + data.size());
    f[0] = 0xF7;
    f[1] = 0x57;
    f[4] = seqnr;
    f[5] = options;
    platform::storeLe16(&f[6], command);
    platform::storeLe16(&f[8], uint16_t(f.size()));
    std::copy(data.begin(), data.end(), f.begin() + 10);
    // The words of the frame, the last one padded with a zero byte.
    uint16_t sum = 0;
    for (size_t i = 0; i < f.size(); i += 2)
        sum ^= uint16_t(f[i] | (i + 1 < f.size() ? f[i + 1] << 8 : 0));
    platform::storeLe16(&f[2], sum);
    return f;
}

inline Bytes le16s(std::initializer_list<uint16_t> values)
{
    Bytes out;
    for (uint16_t v : values)
        out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
    return out;
}

inline Bytes le32s(std::initializer_list<uint32_t> values)
{
    Bytes out;
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> 8 * i));
    return out;
}

// An answer frame: marker 0xEE, number, check word, code, options, result, length, data.
struct Answer {
    uint8_t seqnr, code;
    uint16_t rc;
    Bytes data;
    uint16_t check; // the XOR of all the frame's words: 0 when right
};

inline std::vector<Answer> readAnswers(const Bytes &wire)
{
    std::vector<Answer> out;
    for (size_t at = 0; at + 10 <= wire.size();) {
        const uint16_t len = platform::loadLe16(&wire[at + 8]);
        if (wire[at] != 0xEE || len < 10 || at + len > wire.size())
            break;
        uint16_t sum = 0;
        for (size_t i = at; i < at + len; i += 2)
            sum ^= uint16_t(wire[i] | (i + 1 < at + len ? wire[i + 1] << 8 : 0));
        out.push_back({wire[at + 1], wire[at + 4], platform::loadLe16(&wire[at + 6]),
                       Bytes(wire.begin() + at + 10, wire.begin() + at + len), sum});
        at += len;
    }
    return out;
}

} // namespace terminal::test
