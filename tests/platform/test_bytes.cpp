#include "platform/bytes.h"

#include <gtest/gtest.h>

using platform::LeReader;
using platform::LeWriter;

TEST(Bytes, FieldsRoundTripLittleEndian)
{
    std::vector<uint8_t> out;
    LeWriter w(out);
    w.u8(0x11);
    w.u16(0x2233);
    w.u32(0x44556677);
    w.text("AB", 4);
    ASSERT_EQ(out, (std::vector<uint8_t>{0x11, 0x33, 0x22, 0x77, 0x66, 0x55, 0x44, 'A', 'B', 0, 0}));

    LeReader r(out);
    EXPECT_EQ(r.u8(), 0x11);
    EXPECT_EQ(r.u16(), 0x2233);
    EXPECT_EQ(r.u32(), 0x44556677u);
    EXPECT_EQ(r.text(4), "AB");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(Bytes, ReadPastTheEndFailsAndStaysFailed)
{
    const std::vector<uint8_t> in{1, 2, 3};
    LeReader r(in);
    EXPECT_EQ(r.u16(), 0x0201);
    EXPECT_EQ(r.u16(), 0);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0);
    EXPECT_TRUE(r.bytes(1).empty());
}
