// The '#' codes of the host's item texts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "remotegui/ItemText.h"

namespace remotegui {
namespace {

// Drives ParseItemText with a table of raw host texts and the item expected from each. The codes
// at the front set numbers and flags, and what is left is split at carriage returns into up to
// three texts. A second test covers the empty text, the converter callback and the trailer bytes.
struct ItemCase {
    const char *text;
    std::optional<std::string> shown, second, third;
    int32_t image, selectedImage;
    uint32_t id, flags, level;
};

// Base 0 lets the prefix choose the base, so "0x1F" is 31 and "017" is octal 15.
uint32_t strtolOf(const char *number) { return uint32_t(std::strtol(number, nullptr, 0)); }

TEST(ItemText, CodesAndTexts)
{
    // Image numbers are stored one higher, so that 0 can mean no image: #I3 gives 4. The first and
    // the last carriage return bound the second text, so "a\rb\rc\rd" gives "a", "b\rc" and "d".
    const ItemCase cases[] = {
        {"#I3;#C100;Open\rCtrl+O\rOpens a file", "Open", "Ctrl+O", "Opens a file", 4, 0, 100, 0, 0},
        // Without a separator the '#' after the number is taken as the separator.
        {"#I3#C100;Open", "C100;Open", {}, {}, 4, 0, 0, 0, 0},
        {"#IC2 x", "x", {}, {}, 0, 3, 0, 0, 0},
        {"#S", {}, {}, {}, 0, 0, 0, kItemSeparator, 0},
        {"#S#+2;Sub", "Sub", {}, {}, 0, 0, 0, kItemSeparator, 2},
        {"#-1;Leaf", "Leaf", {}, {}, 0, 0, 0, 2, 1},
        {"#F4;Col", "Col", {}, {}, 0, 0, 0, kItemColumn, 0},
        // Base-prefixed numbers: nothing of them stays in the text.
        {"#C0x1F;Open", "Open", {}, {}, 0, 0, strtolOf("0x1F"), 0, 0},
        {"#C017;Open", "Open", {}, {}, 0, 0, strtolOf("017"), 0, 0},
        {"#i0XaB Open", "Open", {}, {}, int32_t(strtolOf("0XaB")) + 1, 0, 0, 0, 0},
        {"#f0x10;#c12;Both", "Both", {}, {}, 0, 0, 12, strtolOf("0x10"), 0},
        {"A##B", "AB", {}, {}, 0, 0, 0, 0, 0},
        {"A#QB", "AQB", {}, {}, 0, 0, 0, 0, 0},
        {"Total#", "Total", {}, {}, 0, 0, 0, 0, 0},
        {"#C", {}, {}, {}, 0, 0, 0, 0, 0},
        {"One\r\rThree", "One", {}, "Three", 0, 0, 0, 0, 0},
        {"a\rb\rc\rd", "a", "b\rc", "d", 0, 0, 0, 0, 0},
    };
    for (const ItemCase &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<HostItem> item = ParseItemText(c.text, nullptr, {});
        ASSERT_TRUE(item);
        // The texts are compared as optionals, so an absent text and an empty one are different
        // results.
        EXPECT_EQ(item->text, c.shown);
        EXPECT_EQ(item->text2, c.second);
        EXPECT_EQ(item->text3, c.third);
        EXPECT_EQ(item->image, c.image);
        EXPECT_EQ(item->selectedImage, c.selectedImage);
        EXPECT_EQ(item->id, c.id);
        EXPECT_EQ(item->flags, c.flags);
        EXPECT_EQ(item->level, c.level);
        EXPECT_TRUE(item->filled);
        EXPECT_FALSE(item->fileRecord);
    }
}

TEST(ItemText, EmptyFailsAndTheTextIsConvertedBeforeTheSplit)
{
    EXPECT_FALSE(ParseItemText("", nullptr, {}));
    std::array<uint8_t, 18> trailer{};
    trailer[0] = 7;
    // The converter gets the text while its separators are still in it, and must leave them intact
    // for the split.
    const auto item = ParseItemText("#C5;ab\rcd", &trailer, [](std::string &s) {
        // toupper is undefined for negative values, hence the cast to unsigned char.
        for (char &ch : s)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
    });
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text, "AB");
    EXPECT_EQ(item->text2, "CD");
    EXPECT_EQ(item->id, 5u);
    ASSERT_TRUE(item->fileRecord);
    EXPECT_EQ((*item->fileRecord)[0], 7);
}

} // namespace
} // namespace remotegui
