// Password scrambling: substitution, then the mirrored byte pairs exchange nibbles under
// the two masks; unscrambling undoes the pairs, reverses the bytes and substitutes back.
#include "session/crypt/password_scrambler.h"

#include <stdexcept>

namespace session::crypt {
namespace {

constexpr uint8_t kFirstMask = 0xA5;
constexpr uint8_t kSecondMask = 0x3C;

constexpr PasswordScramblerTable makeDefaultTable()
{
    PasswordScramblerTable t{};
    t.firstMask = kFirstMask;
    t.secondMask = kSecondMask;
    // A stored byte's high nibble is the low nibble of one substituted byte under a mask's high
    // nibble: leaving out the low nibbles that give 0, 1 (control bytes) or 7 beside an F
    // (DEL) keeps control bytes, line breaks among them, out of a printable text's stored form.
    auto allowed = [](int v) {
        const int low = v & 15, first = kFirstMask >> 4, second = kSecondMask >> 4;
        return low != first && low != (first ^ 1) && low != (first ^ 7) && low != second &&
               low != (second ^ 1) && low != (second ^ 7);
    };
    // Outputs in a fixed shuffled order (167 is odd, so k*167+89 runs through all bytes),
    // the allowed ones first, so the 95 printable inputs all get allowed outputs.
    std::array<uint8_t, 256> order{};
    size_t n = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < 256; ++k) {
            int v = (k * 167 + 89) & 0xFF;
            if (allowed(v) == (pass == 0))
                order[n++] = uint8_t(v);
        }
    n = 0;
    for (int x = 0x20; x < 0x7F; ++x)
        t.substitution[size_t(x)] = order[n++];
    for (int x = 0; x < 256; ++x)
        if (x < 0x20 || x >= 0x7F)
            t.substitution[size_t(x)] = order[n++];
    return t;
}
constexpr PasswordScramblerTable kDefaultTable = makeDefaultTable();

uint8_t lowToHigh(uint8_t v) { return uint8_t(v << 4); }

} // namespace

const PasswordScramblerTable &defaultPasswordScramblerTable() { return kDefaultTable; }

PasswordScrambler::PasswordScrambler(const PasswordScramblerTable &table) : m_table(table)
{
    std::array<bool, 256> seen{};
    for (size_t x = 0; x < 256; ++x) {
        const uint8_t v = table.substitution[x];
        if (seen[v])
            throw std::invalid_argument("password scrambler: substitution table maps two bytes to " + std::to_string(v));
        seen[v] = true;
        m_inverse[v] = uint8_t(x);
    }
}

std::string PasswordScrambler::ScramblePassword(std::string_view text) const
{
    if (text.empty())
        return {};
    std::string s(text.substr(0, kScrambledPasswordLength));
    s.resize(kScrambledPasswordLength, ' ');
    uint8_t b[kScrambledPasswordLength];
    for (size_t i = 0; i < kScrambledPasswordLength; ++i)
        b[i] = m_table.substitution[uint8_t(s[i])];
    for (size_t lo = 0, hi = kScrambledPasswordLength - 1; lo < hi; ++lo, --hi) {
        const uint8_t low = b[lo], high = b[hi];
        b[lo] = uint8_t((low >> 4 | lowToHigh(high)) ^ m_table.firstMask);
        b[hi] = uint8_t((high >> 4 | lowToHigh(low)) ^ m_table.secondMask);
    }
    return std::string(reinterpret_cast<const char *>(b), kScrambledPasswordLength);
}

std::string PasswordScrambler::UnscramblePassword(std::string_view stored) const
{
    std::string s(stored);
    const size_t n = s.size();
    for (size_t j = 0; j < n / 2 + n % 2; ++j) {
        const size_t k = n - 1 - j;
        const uint8_t b = uint8_t(s[j]) ^ m_table.firstMask;
        const uint8_t c = uint8_t(s[k]) ^ m_table.secondMask;
        s[j] = char(b >> 4 | lowToHigh(c));
        if (k != j)
            s[k] = char(c >> 4 | lowToHigh(b));
    }
    std::string out(s.rbegin(), s.rend());
    for (char &ch : out)
        ch = char(m_inverse[uint8_t(ch)]);
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

} // namespace session::crypt
