// The stored-password scrambler: round trips, the 8-byte form, no control bytes for printable
// texts under the default table, and a table given as a setting.
#include "session/crypt/password_scrambler.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace session::crypt;

TEST(PasswordScrambler, StoredFormIsEightBytesAndComesBack)
{
    PasswordScrambler s;
    struct Case {
        const char *text, *plain;
    };
    const Case cases[] = {
        {"secret", "secret"},
        {"EXACTLY8", "EXACTLY8"},
        {"ninechars", "ninechar"},
        {" ", ""},
        {"~!@#$%^&", "~!@#$%^&"},
    };
    for (const auto &c : cases) {
        const std::string stored = s.ScramblePassword(c.text);
        ASSERT_EQ(stored.size(), 8u) << c.text;
        EXPECT_NE(stored, std::string(c.text).substr(0, 8)) << "scrambled, not plain";
        EXPECT_EQ(s.UnscramblePassword(stored), c.plain) << c.text;
    }
    EXPECT_EQ(s.ScramblePassword(""), "");
    EXPECT_EQ(s.UnscramblePassword(""), "");
}

TEST(PasswordScrambler, PrintableTextsNeverGiveAControlByte)
{
    PasswordScrambler s;
    // Every printable character in every position, beside every other in the mirrored one.
    for (int a = 0x20; a < 0x7f; ++a)
        for (int b = 0x20; b < 0x7f; ++b)
            for (size_t pos = 0; pos < 4; ++pos) {
                std::string text(8, 'x');
                text[pos] = char(a);
                text[7 - pos] = char(b);
                const std::string stored = s.ScramblePassword(text);
                for (unsigned char c : stored)
                    ASSERT_TRUE(c >= 0x20 && c != 0x7f) << text << " gives byte " << int(c);
                ASSERT_EQ(s.UnscramblePassword(stored), text.substr(0, text.find_last_not_of(' ') + 1));
            }
}

TEST(PasswordScrambler, TableIsASetting)
{
    PasswordScramblerTable identity;
    std::iota(identity.substitution.begin(), identity.substitution.end(), uint8_t(0));
    PasswordScrambler plain(identity);
    // Pair (0, 7) of "ABCDEFGH": 'A' 0x41 and 'H' 0x48 exchange nibbles, no masks.
    const std::string stored = plain.ScramblePassword("ABCDEFGH");
    EXPECT_EQ(uint8_t(stored[0]), 0x84);
    EXPECT_EQ(uint8_t(stored[7]), 0x14);
    EXPECT_EQ(plain.UnscramblePassword(stored), "ABCDEFGH");
    EXPECT_NE(PasswordScrambler().ScramblePassword("ABCDEFGH"), stored);

    PasswordScramblerTable broken = identity;
    broken.substitution[1] = 0;
    EXPECT_THROW(PasswordScrambler{broken}, std::invalid_argument);
}
