// Dialog templates and per-control extra data: the independent writer's bytes, the fixed
// fields of a compiled resource file, and blocks from other processes that lie.
#include <gtest/gtest.h>

#include "DesignerTestSupport.h"
#include "designer/DialogTemplate.h"
#include "designer/EditorUtils.h"

using namespace designer;
using namespace designer_test;

namespace {

std::vector<uint8_t> bytesOf(const std::string &s) { return {s.begin(), s.end()}; }

// The form that the golden generator describes.
DialogTemplate goldenForm()
{
    DialogTemplate t;
    t.resourceName = NameOrOrdinal::Ordinal(300);
    t.style = 0x80C800C0;
    t.x = 10, t.y = 20, t.width = 200, t.height = 120;
    t.caption = "Orders";
    t.name = "FORM1";
    t.fontSize = 8;
    t.faceName = "MS Sans Serif";
    t.events = {{0x42, "OnClose"}};
    TemplateControl ok;
    ok.type = kTypePushButton;
    ok.style = 0x50010001;
    ok.x = 140, ok.y = 100, ok.width = 50, ok.height = 14, ok.id = 1;
    ok.text = NameOrOrdinal::Text("OK");
    ok.name = "btnOk";
    ok.events = {{0x21, "OnOk"}};
    ok.extra.status = "Saves";
    TemplateControl list;
    list.type = kTypeListBox;
    list.style = 0x50A10001;
    list.x = 10, list.y = 10, list.width = 120, list.height = 80, list.id = 1001;
    list.text = NameOrOrdinal::Text("");
    list.name = "lstOrders";
    for (const char *text : {"a", "bb", ""}) {
        ListItem item;
        item.text = text;
        list.extra.items.push_back(item);
    }
    TemplateControl spin;
    spin.type = kTypeSpin;
    spin.style = 0x50000000;
    spin.x = 140, spin.y = 10, spin.width = 20, spin.height = 14, spin.id = 1002;
    spin.text = NameOrOrdinal::Text("");
    spin.name = "spnAge";
    spin.extra.status = "Age";
    spin.extra.spinValue = 5, spin.extra.spinMinimum = 0, spin.extra.spinMaximum = 120;
    spin.extra.spinStep = 1;
    t.controls = {ok, list, spin};
    return t;
}

} // namespace

TEST(DialogTemplate, MatchesTheIndependentWriterBothWays)
{
    auto golden = bytesOf(readFile(goldenDir() / "template.bin"));
    DialogTemplate form = goldenForm();
    EXPECT_EQ(BuildTemplate(form), golden);
    std::string error;
    auto read = ReadTemplate(golden, error);
    ASSERT_TRUE(read) << error;
    // The reader fills in the spin block's header and the list's items as serialised.
    EXPECT_EQ(*read, form);
}

TEST(DialogTemplate, FixedFieldsAgreeWithACompiledResourceFile)
{
    auto dir = scratchDir();
    writeFile(dir / "std.rc", "LANGUAGE 9, 1\n300 DIALOG 10, 20, 200, 120\nSTYLE 0x80C80080\nBEGIN\n"
                              "  DEFPUSHBUTTON \"OK\", 1, 140, 100, 50, 14\n"
                              "  LISTBOX 1001, 10, 10, 120, 80\n"
                              "  LTEXT \"Name\", 1002, 140, 10, 50, 8\nEND\n");
    std::string command = "x86_64-w64-mingw32-windres --preprocessor=cat -O res -i " + (dir / "std.rc").string() +
                          " -o " + (dir / "std.res").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto res = bytesOf(readFile(dir / "std.res"));
    // A .res file starts with an empty 32-byte entry; the dialog's entry follows.
    ASSERT_GT(res.size(), 64u);
    std::span<const uint8_t> entry(res.data() + 32, res.size() - 32);

    DialogTemplate t;
    t.resourceName = NameOrOrdinal::Ordinal(300);
    t.dataVersion = 0;
    t.style = 0x80C80080;
    t.x = 10, t.y = 20, t.width = 200, t.height = 120;
    auto control = [](uint32_t type, uint32_t style, int16_t x, int16_t y, int16_t w, int16_t h, uint16_t id) {
        TemplateControl c;
        c.type = type, c.style = style, c.x = x, c.y = y, c.width = w, c.height = h, c.id = id;
        return c;
    };
    t.controls = {control(kTypePushButton, 0x50010001, 140, 100, 50, 14, 1),
                  control(kTypeListBox, 0x50800001, 10, 10, 120, 80, 1001),
                  control(kTypeLabel, 0x50020000, 140, 10, 50, 8, 1002)};
    auto ours = BuildTemplate(t);
    uint32_t header = platform::loadLe32(&entry[4]);
    ASSERT_EQ(header, 32u);
    // Header: header size, type, name, data version, memory flags, language, version,
    // characteristics; then the dialog's style, extended style, count and rectangle.
    EXPECT_TRUE(std::equal(entry.begin() + 4, entry.begin() + 32 + 18, ours.begin() + 4));
    // Items: style, extended style, rectangle and id, then the class ordinal. The compiled file
    // holds wide strings between them; ours ANSI ones, so each is found by walking.
    size_t theirs = 32 + 18 + 2 + 2 + 2; // empty menu, class and caption as wide strings
    std::string error;
    auto read = ReadTemplate(ours, error);
    ASSERT_TRUE(read) << error;
    for (size_t i = 0; i < 3; ++i) {
        theirs = (theirs + 3) & ~size_t(3);
        const uint8_t *item = &entry[theirs];
        EXPECT_EQ(platform::loadLe32(item), read->controls[i].style) << i;
        EXPECT_EQ(platform::loadLe32(item + 4), read->controls[i].exStyle) << i;
        EXPECT_EQ(platform::loadLe16(item + 8), uint16_t(read->controls[i].x)) << i;
        EXPECT_EQ(platform::loadLe16(item + 10), uint16_t(read->controls[i].y)) << i;
        EXPECT_EQ(platform::loadLe16(item + 12), uint16_t(read->controls[i].width)) << i;
        EXPECT_EQ(platform::loadLe16(item + 14), uint16_t(read->controls[i].height)) << i;
        EXPECT_EQ(platform::loadLe16(item + 16), read->controls[i].id) << i;
        EXPECT_EQ(platform::loadLe16(item + 18), 0xFFFF) << i;
        EXPECT_EQ(platform::loadLe16(item + 20), ClassOrdinalOf(read->controls[i].type)) << i;
        EXPECT_EQ(read->controls[i].type, t.controls[i].type) << i;
        // Skip the wide text and the creation data size.
        size_t p = theirs + 22;
        if (platform::loadLe16(&entry[p]) == 0xFFFF)
            p += 4;
        else
            while (platform::loadLe16(&entry[p]) != 0)
                p += 2;
        theirs = p + 2 + 2;
    }
}

TEST(DialogTemplate, EveryShortenedOrLyingBlockIsRefused)
{
    auto golden = bytesOf(readFile(goldenDir() / "template.bin"));
    std::string error;
    for (size_t n = 0; n < golden.size(); ++n) {
        std::vector<uint8_t> cut(golden.begin(), golden.begin() + std::ptrdiff_t(n));
        EXPECT_FALSE(ReadClipboardTemplate(cut, error)) << n;
    }
    struct Lie {
        const char *what;
        size_t offset;
        uint32_t value;
    };
    // Offsets in the golden block: the data size, the list's item count and its first item's
    // size word, the form's extra data size, the event count.
    auto find = [&](std::string_view text) {
        auto it = std::search(golden.begin(), golden.end(), text.begin(), text.end());
        return size_t(it - golden.begin());
    };
    size_t listName = find("lstOrders");
    // Name, second name, event count, extra size, three values, status, header size, word.
    size_t listCount = listName + 10 + 1 + 4 + 4 + 12 + 1 + 4 + 4;
    ASSERT_EQ(platform::loadLe32(&golden[listCount]), 3u);
    Lie lies[] = {
        {"data size", 0, 100000},
        {"header size", 4, 9999},
        {"list item count", listCount, 0x10000000},
        {"size word 41", listCount + 4, 41},
        {"size word 4000", listCount + 4, 4000},
    };
    for (const auto &lie : lies) {
        auto bad = golden;
        platform::storeLe32(&bad[lie.offset], lie.value);
        EXPECT_FALSE(ReadClipboardTemplate(bad, error)) << lie.what;
        EXPECT_FALSE(error.empty()) << lie.what;
    }
    // Width -1 marks a template of selected controls; a whole form keeps its width.
    auto whole = ReadClipboardTemplate(golden, error);
    ASSERT_TRUE(whole) << error;
    EXPECT_FALSE(whole->holdsSelectionOnly());
    DialogTemplate selection = goldenForm();
    selection.width = -1;
    auto part = ReadClipboardTemplate(BuildTemplate(selection), error);
    ASSERT_TRUE(part) << error;
    EXPECT_TRUE(part->holdsSelectionOnly());
}

TEST(DialogTemplate, KindsFromClassesAndNames)
{
    EXPECT_EQ(TypeFromClass(NameOrOrdinal::Ordinal(0x80), 7), kTypeFrame);
    EXPECT_EQ(TypeFromClass(NameOrOrdinal::Ordinal(0x80), 15), std::nullopt);
    EXPECT_EQ(TypeFromClass(NameOrOrdinal::Ordinal(0x82), 0xE), kTypeImage); // a picture reads as an image
    EXPECT_EQ(TypeFromClass(NameOrOrdinal::Text("button"), 9), kTypeOption);
    EXPECT_EQ(TypeFromClass(NameOrOrdinal::Text("Whatever"), 0), kTypeLabel);
    EXPECT_EQ(TypeFromClass(NameOrOrdinal::Ordinal(0x84), 1), kTypeVScroll);
    // Without DS_SETFONT there is no font part.
    DialogTemplate t = goldenForm();
    t.style &= ~kDsSetFont;
    std::string error;
    auto read = ReadTemplate(BuildTemplate(t), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->faceName, "");
    EXPECT_EQ(BuildTemplate(goldenForm()).size() - BuildTemplate(t).size(), 16u); // 2 + "MS Sans Serif\0", aligned
}

TEST(ExtraData, SizesAndWhatTravels)
{
    ExtraData list;
    for (const char *text : {"a", "bb", ""}) {
        ListItem item;
        item.text = text;
        list.items.push_back(item);
    }
    EXPECT_EQ(ExtraSize(kTypeListBox, list), 12u + 1 + 12 + 3 * (40 + 4) + 1 + 2);
    // A push button's flags and icon do not travel.
    ExtraData button;
    button.buttonFlags = 0x80000;
    button.iconIndex = 7;
    std::vector<uint8_t> bytes;
    platform::LeWriter w(bytes);
    WriteExtra(kTypePushButton, button, w);
    ExtraData back;
    std::string error;
    ASSERT_TRUE(ReadExtra(kTypePushButton, bytes, back, error)) << error;
    EXPECT_EQ(back.iconIndex, -1);
    // Image lists keep their names; the count must agree with the list.
    ExtraData images;
    std::string a = "a.bmp", b = "b.bmp";
    EditNameList(images, &a, 0);
    EditNameList(images, &b, 5);
    EXPECT_EQ(NameListLength(images), 12u);
    bytes.clear();
    WriteExtra(kTypeImageList, images, w);
    ASSERT_TRUE(ReadExtra(kTypeImageList, bytes, back, error)) << error;
    EXPECT_EQ(back.imageNames, images.imageNames);
    bytes[12 + 1 + 4] = 3; // the count says three
    EXPECT_FALSE(ReadExtra(kTypeImageList, bytes, back, error));
    ExtraData one;
    EditNameList(one, &a, 0);
    EditNameList(one, nullptr, 0);
    EXPECT_TRUE(one.imageNames.empty());
    EXPECT_EQ(NameListLength(one), 0u);
}

TEST(EditorUtils, NumbersAndPositions)
{
    EXPECT_EQ(ParseNumber("0x1F"), 31);
    EXPECT_EQ(ParseNumber("-12"), -12);
    for (const char *ok : {"", "12", "-3", "0x1f", "0XAB"})
        EXPECT_TRUE(IsNumberText(ok)) << ok;
    for (const char *bad : {"12a", "1-2", "0x 1", "0x", "-"})
        EXPECT_FALSE(IsNumberText(bad)) << bad;
    EXPECT_EQ(ParseHexDigits("1g"), 0x10);
    EXPECT_EQ(ParsePosition("1,2,3,4"), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(ParsePosition(FormatPosition({-5, 0, 7, 9})), (Rect{-5, 0, 7, 9}));
    EXPECT_EQ(ParsePosition("1,2,3"), std::nullopt);
    EXPECT_EQ(ParsePosition("1,2,3,4,5"), std::nullopt);
    EXPECT_EQ(ParsePosition(""), std::nullopt);
    EXPECT_EQ(kDesignerMessages[kMsgSymbolDuplicates].stringId, 227);
}
