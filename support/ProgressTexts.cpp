// The progress dialog's texts; see ProgressTexts.h.
#include "support/ProgressTexts.h"

#include "support/StrPrintf.h"

#include <algorithm>

namespace support::progress {
namespace {

__extension__ typedef unsigned __int128 u128;

// a x b / c to the nearest whole number (c > 0), without overflow.
uint64_t mulDivRound(uint64_t a, uint64_t b, uint64_t c)
{
    const u128 product = u128(a) * b;
    const u128 result = (product + c / 2) / c;
    return result > UINT64_MAX ? UINT64_MAX : uint64_t(result);
}

} // namespace

unsigned Percent(uint64_t done, uint64_t all)
{
    if (all == 0)
        return 0;
    return unsigned(std::min<uint64_t>(mulDivRound(done, 100, all), 100));
}

std::string TimeSpan(uint64_t seconds)
{
    return StrPrintf("%02llu:%02u:%02u", (unsigned long long)(seconds / 3600), unsigned(seconds / 60 % 60),
                     unsigned(seconds % 60));
}

uint64_t RateKbits(uint64_t done, uint64_t elapsedSeconds)
{
    return uint64_t(u128(done) * 8 / (u128(1024) * elapsedSeconds));
}

std::optional<std::string> TimeToGo(uint64_t elapsedSeconds, uint64_t all, uint64_t done, bool rate)
{
    if (elapsedSeconds == 0 || all == 0)
        return std::nullopt;
    std::string text;
    if (done != 0) {
        const uint64_t total = mulDivRound(elapsedSeconds, all, done);
        text = TimeSpan(total > elapsedSeconds ? total - elapsedSeconds : 0) + "  ";
    }
    if (rate && done >= 1024)
        text += StrPrintf("[%llu Kb/s]", (unsigned long long)RateKbits(done, elapsedSeconds));
    return text;
}

std::string ClockText(uint64_t elapsedMs, uint64_t spanMs)
{
    const uint64_t shown = spanMs && elapsedMs <= spanMs ? spanMs - elapsedMs : elapsedMs;
    const uint64_t s = shown / 1000;
    if (s <= 3600)
        return StrPrintf("%02u:%02u", unsigned(s / 60), unsigned(s % 60));
    return TimeSpan(s);
}

std::string SpreadLines(std::string_view text)
{
    const int lines = int(std::count(text.begin(), text.end(), '\n')) + 1;
    const int before = ((6 - lines) % lines) / 2;
    const int after = (6 - lines) / lines;
    std::string out(size_t(std::max(before, 0)), '\n');
    for (char c : text) {
        out += c;
        if (c == '\n' && after > 0)
            out.append(size_t(after), '\n');
    }
    return out;
}

} // namespace support::progress
