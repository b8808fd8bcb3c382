// The scrambled form in which profile files and settings keep the login password and the
// encryption key text: 8 bytes through a substitution table and two masks. It only keeps
// the text from being read at a glance; the table and masks are a setting whose default
// every installation shares, so stored profiles stay readable.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace session::crypt {

struct PasswordScramblerTable {
    std::array<uint8_t, 256> substitution{}; // must be a permutation of 0-255
    uint8_t firstMask = 0;
    uint8_t secondMask = 0;
};

// The default: printable characters map to bytes chosen so that the stored form of a
// printable text holds no control byte (no zero, no line break), and fits in a text setting.
const PasswordScramblerTable &defaultPasswordScramblerTable();

inline constexpr size_t kScrambledPasswordLength = 8;

class PasswordScrambler {
public:
    // Throws std::invalid_argument when the substitution is not a permutation.
    explicit PasswordScrambler(const PasswordScramblerTable &table = defaultPasswordScramblerTable());

    // The 8-byte stored form of the first 8 characters, blank-padded; empty for an empty text.
    std::string ScramblePassword(std::string_view text) const;
    // The plain text of a stored form, without the blanks that padded it to 8.
    std::string UnscramblePassword(std::string_view stored) const;

private:
    PasswordScramblerTable m_table;
    std::array<uint8_t, 256> m_inverse{};
};

} // namespace session::crypt
