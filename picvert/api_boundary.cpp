// The per-thread failure text behind PicvertLastError.
#include "picvert/api_boundary.h"
#include "picvert/picvert.h"

#include <string>

namespace picvert {
namespace {
thread_local std::string lastError;
}

void setLastError(std::string_view text) noexcept
{
    try {
        lastError.assign(text);
    } catch (...) {
        lastError.clear();
    }
}

size_t checkedSize(int32_t size, const char *what)
{
    if (size < 0)
        throw Error(std::string(what) + " " + std::to_string(size) + " is negative");
    return size_t(size);
}

void checkFits(uint64_t needed, int32_t capacity, std::string_view what)
{
    size_t have = checkedSize(capacity, "buffer capacity");
    if (needed > have)
        throw Error(std::string(what) + " needs " + std::to_string(needed) +
                    " bytes, the buffer holds " + std::to_string(have));
}

} // namespace picvert

extern "C" const char *PicvertLastError(void) { return picvert::lastError.c_str(); }
