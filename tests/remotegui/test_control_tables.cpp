// The control tables without widgets: the HP_ property names, the host icon table and the
// icon set drawn for it, and the columns a list finds in its item texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "remotegui/HostIcons.h"
#include "remotegui/ListColumns.h"
#include "remotegui/PropertyNames.h"

namespace remotegui::test {
namespace {

// A name is looked up for known codes; an unknown code gets a text with its number in decimal and
// hexadecimal, so a report can still name it.
TEST(PropertyNames, EveryCodeHasItsOwnNameAndOthersAreNamedByNumber)
{
    // Sets drop duplicates, so both sizes reach 79 only if no code and no name occurs twice. A new
    // property changes both numbers below.
    std::set<uint32_t> codes;
    std::set<std::string_view> names;
    for (const PropertyName &p : kPropertyNames) {
        codes.insert(p.code);
        names.insert(p.name);
        EXPECT_EQ(GetPropertyName(p.code), p.name);
    }
    EXPECT_EQ(codes.size(), 79u);
    EXPECT_EQ(names.size(), 79u);
    EXPECT_EQ(GetPropertyName(HP_SPIN_HEXA), "HP_SPIN_HEXA");
    EXPECT_EQ(GetPropertyName(64), "HP_TB_CHECKED");
    EXPECT_EQ(GetPropertyName(42), "Unknown property - 42 (0x0000002a)") << "42 to 47 are no codes";
    EXPECT_EQ(GetPropertyName(200), "Unknown property - 200 (0x000000c8)");
}

TEST(HostIcons, TheTableNamesAFileOfTheDrawnSetForEachIndex)
{
    // Valid indexes run from 0 to kHostIconCount - 1, which is 415.
    std::set<std::string_view> names(kHostIconNames.begin(), kHostIconNames.end());
    EXPECT_EQ(names.size(), kHostIconCount) << "no name twice";
    EXPECT_EQ(kHostIconNames[0], "ABOUT");
    EXPECT_EQ(kHostIconNames[38], "BT_PLAY");
    EXPECT_EQ(kHostIconNames[415], "ZOOMOUT");
    const std::filesystem::path folder = ORVEXWS_HOST_ICONS;
    // The first and last index, one between them, and 38, which the widget tests put on a button
    // and a banner.
    for (int32_t i : {0, 38, 200, 415}) {
        const auto file = HostIconFile(i, folder);
        ASSERT_TRUE(file) << i;
        EXPECT_EQ(file->filename().string(), std::string(kHostIconNames[size_t(i)]) + ".ICO");
        // Read by an independent reader: ImageMagick takes the icon file as it is.
        const std::string command = "identify -format '%w %h %A' '" + file->string() + "' > /dev/null 2>&1";
        // The check is made only where the identify tool is installed; elsewhere the file names
        // are still tested.
        if (std::system("command -v identify > /dev/null") == 0) {
            EXPECT_EQ(std::system(command.c_str()), 0) << file->string();
        }
    }
    EXPECT_FALSE(HostIconFile(-1, folder));
    EXPECT_FALSE(HostIconFile(416, folder)) << "past the table";
    // Index 0 is valid, so the empty result shows that the file itself is looked for on the disk.
    EXPECT_FALSE(HostIconFile(0, folder / "missing"));
}

// An empty text gives an item whose text is not set, but the item is still added, so positions in
// the list match those in texts.
ItemList listOf(const std::vector<std::string> &texts)
{
    ItemList list;
    for (const std::string &t : texts) {
        HostItem item;
        if (!t.empty())
            item.text = t;
        list.items.push_back(item);
    }
    return list;
}

// A column needs a place that is blank, or holds the separator, in the texts long enough to reach
// it. "Pears 0.95 each" has a 5 at character 9, where "Apples    1.20" has its gap, so that pair
// gives none.
TEST(ListColumns, TextsThatLineUpGiveColumnsAndTheirHeader)
{
    struct Case {
        const char *what;
        std::vector<std::string> texts;
        // A position is the last blank before the next column, or the separator itself: in "Apples
        // 1.20" the price starts at 10, so the position is 9. No value means that no columns are
        // found.
        std::optional<std::vector<size_t>> positions;
        bool header, headerRule, bottomRule;
    };
    const std::string bar(1, kColumnSeparator);
    const Case cases[] = {
        {"two words apart", {"Apples    1.20", "Pears     0.95", "Granny    3.10"}, std::vector<size_t>{9}, false,
         false, false},
        {"a word space is no column", {"Granny Smith", "Cox Orange"}, std::nullopt, false, false, false},
        {"bracketed header", {"[Fruit    Price]", "Apples    1.20", "Pears     0.95"}, std::vector<size_t>{9}, true,
         false, false},
        {"header over a rule", {"Fruit     Price", "----------+----", "Apples    1.20", "---------------"},
         std::vector<size_t>{9}, true, true, true},
        {"a text out of line", {"Apples    1.20", "Pears 0.95 each"}, std::nullopt, false, false, false},
        {"the separator character", {"Apples " + bar + " 1.20 " + bar + " red", "Pears  " + bar + " 0.95 " + bar + " green"},
         std::vector<size_t>{7, 14}, false, false, false},
        {"a shorter text passes", {"Apples    1.20    kg", "Pears     0.95"}, std::vector<size_t>{9, 17}, false,
         false, false},
    };
    for (const Case &c : cases) {
        const auto layout = DetectTextColumns(listOf(c.texts));
        ASSERT_EQ(layout.has_value(), c.positions.has_value()) << c.what;
        if (!layout)
            continue;
        EXPECT_EQ(layout->positions, *c.positions) << c.what;
        // One cut makes two columns, so there is one more column than positions.
        EXPECT_EQ(layout->columns.size(), c.positions->size() + 1) << c.what;
        EXPECT_EQ(layout->header, c.header) << c.what;
        EXPECT_EQ(layout->headerRule, c.headerRule) << c.what;
        EXPECT_EQ(layout->bottomRule, c.bottomRule) << c.what;
    }
}

TEST(ListColumns, PiecesAlignmentsAndHeaderLabels)
{
    const auto layout = DetectTextColumns(listOf({"Apples    1.20", "Pears     0.95"}));
    ASSERT_TRUE(layout);
    // The character at the cut, here the blank at 9, belongs to neither piece. A text that ends
    // before the cut gives an empty piece, so the number of pieces stays the same.
    EXPECT_EQ(CutColumns("Apples    1.20", *layout), (std::vector<std::string>{"Apples   ", "1.20"}));
    EXPECT_EQ(CutColumns("Figs", *layout), (std::vector<std::string>{"Figs", ""}));
    struct Align {
        const char *piece;
        ColumnAlign align;
        bool fixed;
    };
    // Blanks on both sides mean centred, even 2 against 1, and blanks in front alone mean right.
    // Two blanks behind settle left; one blank or none leaves the column open for a later piece to
    // decide.
    const Align aligns[] = {
        {"  mid  ", ColumnAlign::Centre, true}, {"  mid ", ColumnAlign::Centre, true},
        {"    12", ColumnAlign::Right, true},   {"left  ", ColumnAlign::Left, true},
        {"left ", ColumnAlign::Left, false},    {"word", ColumnAlign::Left, false},
    };
    for (const Align &a : aligns) {
        ListColumn column;
        GuessAlignment(a.piece, column);
        EXPECT_EQ(column.align, a.align) << a.piece;
        EXPECT_EQ(column.fixed, a.fixed) << a.piece;
    }
    ListColumn settled{ColumnAlign::Right, true, std::nullopt};
    GuessAlignment("left  ", settled);
    EXPECT_EQ(settled.align, ColumnAlign::Right) << "a settled column keeps its alignment";
    // A right-aligned piece loses its blanks on both sides. A left-aligned one keeps those in
    // front, which may be an indent.
    EXPECT_EQ(TrimPiece("  12  ", ColumnAlign::Right), "12");
    EXPECT_EQ(TrimPiece("  ab  ", ColumnAlign::Left), "  ab");
    // Names may be parted by several blanks or by a slash, but their number must be the column
    // count asked for, or there is no result.
    EXPECT_EQ(ParseHeaderText("Fruit   Price", 2), (std::vector<std::string>{"Fruit", "Price"}));
    EXPECT_EQ(ParseHeaderText("Fruit/Price / kg", 3), (std::vector<std::string>{"Fruit", "Price", "kg"}));
    EXPECT_FALSE(ParseHeaderText("Fruit", 2));
    EXPECT_TRUE(IsRuleLine("---+--- ", ' '));
    EXPECT_FALSE(IsRuleLine("--a--", ' '));
}

} // namespace
} // namespace remotegui::test
