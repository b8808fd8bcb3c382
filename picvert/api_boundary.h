// Where the library's C functions meet its C++ inside: failures travel inside as exceptions
// and leave as a result code plus a per-thread text for PicvertLastError.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace picvert {

// A failure of the caller's input, a file or the JPEG coder; what() names what and the value.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void setLastError(std::string_view text) noexcept;

// Runs the body of an exported function: its result on success, -1 on any failure.
template <class Body>
int32_t exported(Body &&body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc &) {
        setLastError("out of memory");
    } catch (const std::exception &e) {
        setLastError(e.what());
    }
    return -1;
}

// The caller's pointers and sizes: a missing one or a negative size is the caller's error.
template <class T>
T *required(T *p, const char *what)
{
    if (!p)
        throw Error(std::string("no ") + what + " given");
    return p;
}
size_t checkedSize(int32_t size, const char *what);
// The caller's buffer of `capacity` bytes must hold `needed` bytes of `what`.
void checkFits(uint64_t needed, int32_t capacity, std::string_view what);

} // namespace picvert
