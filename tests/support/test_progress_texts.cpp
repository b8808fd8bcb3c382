// The progress dialog's figures at their edges: percentages, time to go, rates, the clock
// and the spreading of short messages.
#include "support/ProgressTexts.h"

#include <gtest/gtest.h>

using namespace support::progress;

TEST(ProgressTexts, Percent)
{
    struct Case { uint64_t done, all; unsigned percent; };
    for (const Case &c : {Case{0, 0, 0}, Case{5, 0, 0}, Case{0, 10, 0}, Case{1, 200, 1}, Case{1, 201, 0},
                          Case{199, 200, 100}, Case{10, 10, 100}, Case{20, 10, 100},
                          // past 4 GiB, and where 100 x done overflows 64 bits
                          Case{3ull << 32, 6ull << 32, 50}, Case{UINT64_MAX / 2, UINT64_MAX, 50},
                          Case{UINT64_MAX, UINT64_MAX, 100}})
        EXPECT_EQ(Percent(c.done, c.all), c.percent) << c.done << "/" << c.all;
}

TEST(ProgressTexts, TimeToGo)
{
    struct Case { uint64_t elapsed, all, done; bool rate; const char *text; };
    for (const Case &c : {
             Case{5, 20480, 10240, true, "00:00:05  [16 Kb/s]"}, // 2 KB/s is 16 kilobits a second
             Case{5, 20480, 10240, false, "00:00:05  "},
             Case{5, 20480, 1023, true, "00:01:35  "},             // rate only from 1024 bytes on
             Case{5, 20480, 0, true, ""},                          // nothing done: the line is cleared
             Case{10, 100, 100, true, "00:00:00  "},
             Case{10, 100, 200, false, "00:00:00  "},              // more done than planned: never negative
             Case{1, 100ull << 32, 1, false, "119304647:06:39  "}, // hours are not wrapped at a day
             Case{2, 10ull << 32, 5ull << 32, true, "00:00:02  [83886080 Kb/s]"},
         }) {
        const auto text = TimeToGo(c.elapsed, c.all, c.done, c.rate);
        ASSERT_TRUE(text) << c.text;
        EXPECT_EQ(*text, c.text);
    }
    EXPECT_FALSE(TimeToGo(0, 100, 50, true)) << "no whole second yet";
    EXPECT_FALSE(TimeToGo(3, 0, 50, true));
}

TEST(ProgressTexts, Clock)
{
    struct Case { uint64_t elapsed, span; const char *text; };
    for (const Case &c : {Case{0, 90'000, "01:30"}, Case{1'000, 90'000, "01:29"}, Case{90'000, 90'000, "00:00"},
                          Case{91'000, 90'000, "01:31"}, // a span run out counts up again
                          Case{0, 0, "00:00"}, Case{1'999, 0, "00:01"}, Case{3'600'000, 0, "60:00"},
                          Case{3'601'000, 0, "01:00:01"}, Case{3'700'000, 0, "01:01:40"}})
        EXPECT_EQ(ClockText(c.elapsed, c.span), c.text) << c.elapsed << " " << c.span;
}

TEST(ProgressTexts, SpreadLines)
{
    struct Case { const char *in, *out; };
    for (const Case &c : {Case{"one", "one"}, Case{"a\nb", "a\n\n\nb"}, Case{"a\nb\nc", "a\n\nb\n\nc"},
                          Case{"a\nb\nc\nd", "\na\nb\nc\nd"}, Case{"1\n2\n3\n4\n5\n6\n7", "1\n2\n3\n4\n5\n6\n7"}})
        EXPECT_EQ(SpreadLines(c.in), c.out) << c.in;
}
