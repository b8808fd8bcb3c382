// One argument of a request: the caller's bytes that are sent, and where a whole answer's bytes
// for it go. Inputs are never written back, so a caller's constant texts stay untouched.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/bytes.h"

namespace qdb {

struct Arg {
    const void *in = nullptr; // null: the span carries a zero first byte
    void *out = nullptr;      // null: what the answer holds for it is dropped
    int32_t len = 0;
    bool valid = true;        // false: the caller's size cannot be sent (negative, too big)
    bool isWord = false;      // a 4- or 2-byte number, sent from word[]
    uint8_t word[4] {};
    int32_t *wordOut = nullptr;

    // A zero-terminated text sent with its zero; a null text goes as an empty one.
    static Arg text(const char *s)
    {
        static const char empty[1] = {0};
        const char *t = s ? s : empty;
        return bytes(t, int32_t(std::strlen(t) + 1));
    }
    static Arg bytes(const void *p, int32_t n)
    {
        Arg a;
        a.in = p;
        a.len = n;
        a.valid = n >= 0;
        return a;
    }
    // Sent as the caller's bytes and overwritten by the answer.
    static Arg filled(void *p, int32_t n)
    {
        Arg a = bytes(p, n);
        a.out = p;
        return a;
    }
    // count entries of entrySize bytes each, filled.
    static Arg filledArray(void *p, int32_t count, int32_t entrySize)
    {
        if (count < 0 || int64_t(count) * entrySize > kMaxArgBytes)
            return invalid();
        return filled(p, count * entrySize);
    }
    static Arg value(int32_t v)
    {
        Arg a;
        a.isWord = true;
        a.len = 4;
        platform::storeLe32(a.word, uint32_t(v));
        return a;
    }
    // The low two bytes of v.
    static Arg value16(int32_t v)
    {
        Arg a = value(v);
        a.len = 2;
        return a;
    }
    // A 32-bit number sent and read back from the answer; null sends 0 and drops the answer's.
    static Arg filledValue(int32_t *p)
    {
        Arg a = value(p ? *p : 0);
        a.wordOut = p;
        return a;
    }
    static Arg invalid()
    {
        Arg a;
        a.valid = false;
        return a;
    }

    // Arguments larger than this are refused before anything is sent.
    static constexpr int64_t kMaxArgBytes = 64 * 1024 * 1024;
};

} // namespace qdb
