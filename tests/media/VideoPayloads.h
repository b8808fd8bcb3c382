// The payloads of the host's video functions in the byte layout the host sends them.
#pragma once

#include "platform/bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace videotest {

// VideoWnd: window number, the place in cells, the driver.
inline std::vector<uint8_t> videoWnd(uint16_t number, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t driver)
{
    std::vector<uint8_t> p(22);
    platform::storeLe16(&p[0], number);
    for (int i = 0; const int32_t v : {x, y, w, h})
        platform::storeLe32(&p[2 + 4 * i++], uint32_t(v));
    platform::storeLe16(&p[18], driver);
    return p;
}

// VideoCapture: window number, flags, value and the file's name.
inline std::vector<uint8_t> videoCapture(uint16_t number, uint16_t flags, uint16_t value, const std::string &name)
{
    std::vector<uint8_t> p;
    platform::LeWriter w(p);
    w.u16(number);
    w.u16(flags);
    w.u16(value);
    w.text(name, name.size() + 1);
    return p;
}

} // namespace videotest
