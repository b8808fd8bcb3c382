// Block scrambler: round trip, layout, key per call and refusal of blocks that lie.
#include "support/CGenEncrypter.h"

#include "platform/bytes.h"

#include <gtest/gtest.h>

TEST(GenEncrypter, RoundTripKeepsBytesAndLength)
{
    const std::vector<uint8_t> plain = {'h', 'e', 'l', 'l', 'o', 0, 0xff, 0x80, 7};
    const auto block = CGenEncrypter::SimpleEncrypt(plain);
    ASSERT_EQ(block.size(), plain.size() + 8);
    EXPECT_EQ(block[2], 0);
    EXPECT_EQ(block[3], 0);
    auto back = CGenEncrypter::SimpleDecrypt(block);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, plain);
}

TEST(GenEncrypter, OneByteUsesTheLowKeyByteAtItsEvenOffset)
{
    const std::vector<uint8_t> plain = {0x5a};
    const auto block = CGenEncrypter::SimpleEncrypt(plain);
    ASSERT_EQ(block.size(), 9u);
    const uint16_t key = platform::loadLe16(block.data());
    EXPECT_EQ(block[8], uint8_t(0x5a ^ (key & 0xff)));
    // The length field: offsets 4 and 6 with the low byte, 5 and 7 with the high byte.
    EXPECT_EQ(block[4], uint8_t(1 ^ (key & 0xff)));
    EXPECT_EQ(block[5], uint8_t(key >> 8));
}

TEST(GenEncrypter, EachCallDrawsANewKey)
{
    const std::vector<uint8_t> plain(32, 0x11);
    int differ = 0;
    for (int i = 0; i < 8; ++i)
        differ += CGenEncrypter::SimpleEncrypt(plain) != CGenEncrypter::SimpleEncrypt(plain);
    EXPECT_GE(differ, 6);
}

TEST(GenEncrypter, RefusesEmptyDataAndBlocksThatLie)
{
    EXPECT_TRUE(CGenEncrypter::SimpleEncrypt({}).empty());
    const std::vector<uint8_t> shortBlock = {1, 2, 3};
    EXPECT_FALSE(CGenEncrypter::SimpleDecrypt(shortBlock));
    auto block = CGenEncrypter::SimpleEncrypt(std::vector<uint8_t>(4, 1));
    block.pop_back(); // stored length now runs one byte past the block
    EXPECT_FALSE(CGenEncrypter::SimpleDecrypt(block));
}
