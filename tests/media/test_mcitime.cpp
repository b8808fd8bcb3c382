// MCI time texts, ranges and the device tables.
#include "print/media/MciCommandText.h"
#include "print/media/MciTime.h"
#include "print/media/MediaCodes.h"
#include "print/media/MediaMixer.h"

#include <gtest/gtest.h>

using namespace media;

TEST(MciTime, ReadsEachFormIntoMillisecondsAndPackedValues)
{
    struct Case {
        const char *text;
        bool ms;
        uint32_t want;
        bool clamped;
    };
    // With ms set, 12:34:56 is 12 minutes and 34 seconds, 754000 ms, and the 56 frames are
    // dropped. Without it the value is packed with the track in the lowest byte, then minutes and
    // seconds: 65000 ms becomes track 0, minute 1, second 5.
    const Case cases[] = {
        {"12:34:56", true, 754000, false},
        {"3:02:10:00", false, 3 | 2 << 8 | 10 << 16, false},
        {"65000", true, 65000, false},
        {"65000", false, 1 << 8 | 5 << 16, false},
        {"1:30", true, 90000, false},
        // 300 minutes would wrap to 44 in 8 bits; it is held at 255 and said so.
        {"18000000", false, 255 << 8, true},
        {"1:300:00:00", false, 1 | 255 << 8, true},
        {"", true, 0, false},
    };
    for (const auto &c : cases) {
        const MciTime t = parseMciTime(c.text, c.ms);
        EXPECT_EQ(t.value, c.want) << c.text;
        EXPECT_EQ(t.clamped, c.clamped) << c.text;
    }
}

// A missing "to" gives an end of 0, and an empty text a start of 0.
TEST(MciTime, ReadsRanges)
{
    EXPECT_EQ(parseRange("from 5000 to 9000").start, 5000u);
    EXPECT_EQ(parseRange("from 5000 to 9000").end, 9000u);
    EXPECT_EQ(parseRange("from 1").end, 0u);
    EXPECT_EQ(parseRange("").start, 0u);
}

TEST(MediaCodes, DeviceTablesAndLineCodes)
{
    EXPECT_EQ(deviceType(1), "waveaudio");
    EXPECT_EQ(deviceType(3), "cdaudio");
    // Code 7 is within the table but has no name, so it yields an empty text, while 0 and 10 lie
    // outside and yield no value at all.
    EXPECT_EQ(deviceType(7), "");
    EXPECT_FALSE(deviceType(0));
    EXPECT_FALSE(deviceType(10));
    // The extension is matched without regard to case, and a dot in a folder name, as in the next
    // check, does not count.
    EXPECT_EQ(deviceCodeForFile("song.MID"), 2u);
    EXPECT_EQ(deviceCodeForFile("dir.x/clip.avi"), 9u);
    EXPECT_FALSE(deviceCodeForFile("x.txt"));
    EXPECT_EQ(deviceCodeForLine(0x10000 << 0), 3u);
    EXPECT_EQ(deviceCodeForLine(0x200), 4u);
    EXPECT_EQ(deviceCodeForLine(0x300), 1u); // several bits
    EXPECT_EQ(deviceCodeForLine(0xF0000800), 6u); // bits above 27 do not count
}

TEST(MciCommandText, TypedFileNamesBecomeTheElement)
{
    // A doubled quote inside a quoted name does not end it, so this text is balanced and accepted.
    auto c = parseTypedCommand("open \"my \"\"song.wav\" alias a");
    ASSERT_TRUE(c);
    // An unbalanced quote cannot smuggle words into the command text.
    EXPECT_FALSE(parseTypedCommand("open \"a.wav alias x"));
    c = parseTypedCommand("open \"My Song.WAV\" type waveaudio alias a");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->element, "My Song.WAV");
    // The quoted name is taken out of the text and kept apart, so its space cannot split it into
    // two words. The save command below loses its path in the same way.
    EXPECT_EQ(c->text, "open type waveaudio alias a");
    c = parseTypedCommand("save a \"/tmp/x y.wav\" wait");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->element, "/tmp/x y.wav");
    EXPECT_EQ(c->text, "save a wait");
    c = parseTypedCommand("open new type waveaudio alias r");
    ASSERT_TRUE(c);
    // The word "new" stands where a file name would, yet it leaves the element empty.
    EXPECT_EQ(c->element, "");
    EXPECT_FALSE(parseTypedCommand("   "));
}

// The slider runs from 0 to 10 with the middle at 5. The favoured side keeps the full volume and
// the other loses a fifth for each step: at 8 the left gets 40000 * 2 / 5 = 16000.
TEST(MixerBalance, SliderAndChannels)
{
    struct Case {
        uint32_t position, left, right;
    };
    for (const Case c : {Case{5, 40000, 40000}, Case{10, 0, 40000}, Case{0, 40000, 0}, Case{8, 16000, 40000}}) {
        const Channels ch = balanceToChannels(c.position, 40000);
        EXPECT_EQ(ch.left, c.left) << c.position;
        EXPECT_EQ(ch.right, c.right) << c.position;
        // The way back must give the same position, so reading the volumes does not move the
        // slider.
        EXPECT_EQ(channelsToBalance(ch.left, ch.right, 40000), c.position);
    }
}
