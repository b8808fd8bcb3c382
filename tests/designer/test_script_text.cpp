// Logical lines, the operand reader and the menu tokenizer.
#include <gtest/gtest.h>

#include "designer/MenuTokenizer.h"
#include "designer/ScriptTables.h"
#include "designer/ScriptText.h"

using namespace designer;

TEST(LogicalLines, ContinuationBlankLinesAndTheEnd)
{
    struct Case {
        const char *text;
        std::vector<std::string> lines;
    } cases[] = {
        // A button broken after the comma behind its caption reads as one line.
        {"\tPUSHBUTTON \"OK\",\r\n     ok, 1, 2, 3, 4\r\n", {"\tPUSHBUTTON \"OK\", ok, 1, 2, 3, 4"}},
        // A style list broken after '|', with white space after the bar.
        {"STYLE A |  \t\r\n   B\n", {"STYLE A | B"}},
        // A blank line inside a continuation does not end it.
        {"A,\n\n  \t \nB\n", {"A, B"}},
        // Still continued at the end of the file: lost.
        {"A\nB,\n", {"A"}},
        // Leading white space of the first physical line stays, trailing white space too.
        {"  X  \nY", {"  X  ", "Y"}},
        {"\n\r\n \t\v\f\n", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitLogicalLines(c.text), c.lines) << c.text;
}

TEST(LogicalLines, ALongLineIsCutAtTheBufferSize)
{
    std::string line(kMaxLogicalLine + 500, 'x');
    auto lines = splitLogicalLines(line + "\nnext\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), kMaxLogicalLine);
    EXPECT_EQ(lines[1], "next");
}

TEST(OperandReader, WordsQuotedOperandsAndNumbers)
{
    OperandReader in("EDITTEXT e1, 1, -2, x3, , 5,\"\", \"init \"\"a\"\"\", ES_PASSWORD|ES_FILE");
    EXPECT_EQ(in.word(), "EDITTEXT");
    EXPECT_EQ(in.word(), "e1");
    EXPECT_EQ(in.number(), 1);
    EXPECT_EQ(in.number(), -2);
    EXPECT_EQ(in.number(), 0); // not a number
    EXPECT_EQ(in.number(), 5);
    EXPECT_EQ(in.quotedText(), "");
    EXPECT_EQ(in.quotedText(), "init \"a\"");
    EXPECT_EQ(in.quotedText(), ""); // not quoted: nothing consumed
    EXPECT_EQ(in.styleWord(), "ES_PASSWORD");
    EXPECT_EQ(in.styleWord(), "ES_FILE");
    EXPECT_EQ(in.styleWord(), "");
    EXPECT_EQ(in.number(), 0);
}

namespace {
struct Tok {
    Token token;
    uint32_t value;
};
std::vector<Tok> tokens(const std::string &text, const std::vector<ScriptSymbol> &symbols = {})
{
    MenuTokenizer t(text, symbols);
    std::vector<Tok> out;
    for (Token k = t.next(); k != Token::EndOfLine; k = t.next())
        out.push_back({k, t.value()});
    return out;
}
} // namespace

TEST(MenuTokenizer, KeyCombinations)
{
    struct Case {
        const char *text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"CTRL+O", true, 0x2000 + 0x4F},   {"CTRL+PGDN", true, 0x2108},
        {"CTRL+PgDown", true, 0x2108},     {"CTRL+END", true, 0x2106},
        {"ctl+shift+f12", true, 0x3118},   {"ALT+F4", true, 0x4110},
        {"F1", true, 0x10D},               {"Enter", true, 0x14D},
        {"CTRL+1", true, 0x2031}, // the writer writes digit keys this way
        {"CTRL", false, 0},                {"CTRL+CTRL+A", false, 0},
        {"A", false, 0},                   {"CTRL+", false, 0},
        {"CTRL +A", false, 0},
    };
    for (const auto &c : cases) {
        auto t = tokens(c.text);
        ASSERT_FALSE(t.empty()) << c.text;
        if (c.ok) {
            EXPECT_EQ(t[0].token, Token::KeyCombination) << c.text;
            EXPECT_EQ(t[0].value, c.value) << c.text;
        } else {
            EXPECT_EQ(t[0].token, Token::Unknown) << c.text;
        }
    }
}

TEST(MenuTokenizer, NumbersStringsSymbolsAndWordsWithDots)
{
    std::vector<ScriptSymbol> symbols = {{"MNU.FILE_1", 42}};
    auto t = tokens("MENUITEM \"a\"\"b\", mnu.File_1, 0x1F, 'x' // rest", symbols);
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0].token, Token::MenuItem);
    EXPECT_EQ(t[1].token, Token::String);
    EXPECT_EQ(t[2].token, Token::Number);
    EXPECT_EQ(t[2].value, 42u);
    EXPECT_EQ(t[3].value, 31u);
    EXPECT_EQ(t[4].token, Token::String);
    EXPECT_EQ(t[5].token, Token::Comment);
    MenuTokenizer s("\"a\"\"b\" \"open", symbols);
    s.next();
    EXPECT_EQ(s.text(), "a\"b");
    s.next();
    EXPECT_EQ(s.text(), "open"); // unclosed: runs to the end of the line
}

TEST(ScriptTables, IconsAndEvents)
{
    EXPECT_EQ(iconIndex("ICN_ABOUT"), 0);
    EXPECT_EQ(iconIndex("icn_zoomout"), 415);
    EXPECT_EQ(iconIndex("ICN_NOPE"), -1);
    EXPECT_EQ(iconName(275), "ICN_OK");
    EXPECT_EQ(eventCode("wevent_click"), 0x21);
    EXPECT_EQ(eventName(0x101), "wEVENT_Timer");
    EXPECT_EQ(acceleratorName(0x108), "PgDown");
    EXPECT_EQ(acceleratorName(0x5A), "Z");
}
