// What the cycle test host's files share: the wire's numbers, the little-endian field helpers
// and the host's records of its links.
#pragma once

#include "CycleTestHost.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace sessiontest {
namespace wire {

inline constexpr size_t kHeader = 6;
inline constexpr int16_t kMarkWord = 1995;
// The information word of every START answer (its bits mean nothing to these tests).
inline constexpr uint16_t kStartInformationWord = 0x0101;
enum : int16_t {
    cWHO = 100, cSTART = 101, cSTOP = 102, cWHERE = 103, cCONNECT = 104, cLIGHT = 105, cSESSIONLIST = 413,
    cNEWSTART = 500, cRECONNECT = 506, cENCRYPT = 507, cSTART_DWM = 508,
};

inline uint16_t get16(const std::vector<uint8_t> &d, size_t at) { return at + 1 < d.size() ? uint16_t(d[at] | d[at + 1] << 8) : 0; }
inline std::string getText(const std::vector<uint8_t> &d, size_t at, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n && at + i < d.size() && d[at + i]; ++i)
        s += char(d[at + i]);
    return s;
}
inline void put16(std::vector<uint8_t> &d, size_t at, uint16_t v)
{
    if (d.size() < at + 2)
        d.resize(at + 2);
    d[at] = uint8_t(v);
    d[at + 1] = uint8_t(v >> 8);
}
inline void put32(std::vector<uint8_t> &d, size_t at, uint32_t v)
{
    put16(d, at, uint16_t(v));
    put16(d, at + 2, uint16_t(v >> 16));
}
inline void putText(std::vector<uint8_t> &d, size_t at, const std::string &s)
{
    if (d.size() < at + s.size())
        d.resize(at + s.size());
    std::memcpy(d.data() + at, s.data(), s.size());
}
inline std::vector<uint8_t> frame(int16_t command, const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> out(kHeader + data.size());
    put16(out, 0, uint16_t(command));
    put16(out, 2, uint16_t(kMarkWord));
    put16(out, 4, uint16_t(data.size()));
    std::copy(data.begin(), data.end(), out.begin() + kHeader);
    return out;
}

} // namespace wire

struct CycleTestHost::Link {
    int fd = -1;
    uint32_t peer = 0;
    std::vector<uint8_t> pending; // plain bytes not yet a whole request
    std::shared_ptr<HostLinkCipher> cipher; // from the ENCRYPT start on
    // A TCP_WRITE stream in progress: bytes still owed, where they go, the final answer.
    uint32_t rawLeft = 0, rawTaken = 0;
    HostFileStore::Reply raw;
    bool dropping = false; // the host stopped the stream and drops the rest
};

struct CycleTestHost::Emulation {
    int fd = -1;
    std::shared_ptr<HostLinkCipher> cipher;
};

} // namespace sessiontest
