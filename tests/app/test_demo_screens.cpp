// The demo host's terminal played through the emulation engine and the program's emulation
// table, as the program would show it: the login, the prompt and the attribute and line
// graphics pages end up in the right cells with the right attributes.
#include "DemoScreens.h"
#include "DemoTerminal.h"

#include "platform/codepage.h"
#include "terminal/CWSWnd.h"
#include "terminal/EmuClass.h"
#include "terminal/ScreenTarget.h"
#include "terminal/TablePath.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace {

using demohost::DemoTerminal;
using demohost::Wy99Stream;

// An 80 x 25 screen behind the engine.
class Screen {
public:
    // The members are built in the order they are declared, not in the order of this list. The
    // window takes m_shared, the target takes the window and the engine takes m_host, so each must
    // stay declared after what it is given.
    Screen() : m_window(80, 25, 0, m_shared), m_target(m_window), m_engine(terminal::defaultTablePath(), m_host)
    {
        m_window.SetBufferWidthMode(true);
    }
    void play(const std::string &bytes)
    {
        // The same engine and window serve every call, so the bytes of successive calls build up
        // one screen.
        m_engine.Emulate(std::span(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()), &m_target);
    }
    // The row's text as UTF-8, trailing blanks cut.
    std::string row(unsigned r) const
    {
        std::string line;
        // The low byte of a cell is its glyph. Exactly 80 are collected before the conversion,
        // since afterwards a glyph such as a line piece takes several bytes and offsets no longer
        // equal columns.
        for (uint16_t c = 0; c < 80; ++c)
            line.push_back(char(uint8_t(cell(c, r))));
        std::string utf8 = platform::codepage::oemGlyphsToUtf8(line);
        // Cells holding 0 count as blanks; left as they are, they would stop the trimming below
        // from reaching the text.
        for (char &ch : utf8)
            if (ch == '\0')
                ch = ' ';
        // For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an
        // empty string.
        return utf8.substr(0, utf8.find_last_not_of(' ') + 1);
    }
    // The high byte of a cell is its attribute: 0x0741 would be attribute 0x07 on glyph 0x41.
    uint8_t attribute(unsigned column, unsigned r) const { return uint8_t(cell(column, r) >> 8); }

private:
    uint16_t cell(unsigned column, unsigned r) const { return uint16_t(m_window.buffer().GetCell(uint16_t(column), uint16_t(r))); }

    terminal::EmuHost m_host;
    terminal::WSWndShared m_shared;
    terminal::CWSWnd m_window;
    terminal::ScreenTarget m_target;
    terminal::EmuClass m_engine;
};

// The attribute the engine gives a character written after one attribute sequence.
uint8_t attributeOf(uint8_t bits)
{
    // A fresh screen each time keeps earlier attributes out of the result. Expected values thus
    // come from the engine itself, not from constants written into the tests.
    Screen s;
    s.play(Wy99Stream().clear().at(0, 0).attr(bits).text("X").bytes());
    return s.attribute(0, 0);
}

class DemoSession : public ::testing::Test {
protected:
    // Only what the terminal sends back is drawn, so typed text shows on the screen only if the
    // host echoes it.
    void type(const std::string &typed) { screen.play(terminal.Receive(typed)); }
    void logIn()
    {
        screen.play(terminal.Greeting());
        type("demo\r");
        type("demo\r");
        // A failed ASSERT leaves only logIn; the calling test carries on with its own checks.
        ASSERT_TRUE(terminal.loggedIn());
    }

    DemoTerminal terminal{"DEMOHOST", "DEMO", "demo"};
    Screen screen;
};

TEST_F(DemoSession, LoginEchoesTheAccountButNotThePassword)
{
    screen.play(terminal.Greeting());
    EXPECT_EQ(screen.row(1), "   ORVEX demo host DEMOHOST");
    EXPECT_EQ(screen.row(5), "  login:");
    type("dem");
    // The x is typed and taken back by the backspace, so "dem", "x", backspace, "o" must leave
    // "demo" both on the row and as the account.
    type("x\x08o\r");
    EXPECT_EQ(screen.row(5), "  login: demo");
    type("wrong\r\n");
    EXPECT_FALSE(terminal.loggedIn());
    EXPECT_EQ(screen.row(8), "  Login incorrect.");
    EXPECT_EQ(screen.row(5), "  login:");
    // The line feed after the carriage return has not entered an empty account: row 6 shows no new
    // password prompt.
    EXPECT_EQ(screen.row(6), "");

    type("DEMO\r");
    // Sent without a return, so the check looks at the row while the password is pending: nothing
    // of it may show after the prompt.
    type("demo");
    EXPECT_EQ(screen.row(6), "  Password:");
    type("\r");
    EXPECT_TRUE(terminal.loggedIn());
    EXPECT_EQ(screen.row(1), "  Welcome to DEMOHOST, DEMO.");
    EXPECT_EQ(screen.row(demohost::kPromptRow), "DEMO>");
}

TEST_F(DemoSession, AttributePageShowsEachAttributeAndEndsItAfterTheSample)
{
    logIn();
    type("attr\r");
    EXPECT_EQ(screen.row(1), "   Display attributes");
    // The reference for the label and for the cell after the sample, both of which must be
    // untouched by the row's attribute.
    const uint8_t normal = attributeOf(Wy99Stream::kNormal);
    const struct {
        unsigned row;
        uint8_t bits;
    } kRows[] = {
        {3, Wy99Stream::kNormal},    {4, Wy99Stream::kReverse}, {5, Wy99Stream::kUnderline},
        {6, Wy99Stream::kBlink},     {7, Wy99Stream::kDim},     {8, Wy99Stream::kReverse | Wy99Stream::kUnderline},
        {9, Wy99Stream::kDim | Wy99Stream::kReverse},
    };
    for (const auto &r : kRows) {
        SCOPED_TRACE(screen.row(r.row));
        const unsigned sample = demohost::kAttrSampleColumn;
        EXPECT_EQ(screen.row(r.row).substr(sample), "The quick brown fox");
        EXPECT_EQ(screen.attribute(4, r.row), normal);
        EXPECT_EQ(screen.attribute(sample, r.row), attributeOf(r.bits));
        // The sample has 19 characters, so offset 18 is its last letter and offset 19 the first
        // cell behind it, where the attribute must have ended.
        EXPECT_EQ(screen.attribute(sample + 18, r.row), attributeOf(r.bits));
        EXPECT_EQ(screen.attribute(sample + 19, r.row), normal);
        // Without this, the comparisons above would also pass if the engine ignored the attribute
        // and gave everything the normal one.
        if (r.bits != Wy99Stream::kNormal) {
            EXPECT_NE(attributeOf(r.bits), normal);
        }
    }
}

TEST_F(DemoSession, LinePageDrawsAClosedTable)
{
    logIn();
    type("lines\r");
    // The expected rows are UTF-8, so this covers both the switch to line graphics and the glyph
    // conversion in row().
    EXPECT_EQ(screen.row(3), "    ┌───────────────┬───────────────────┐");
    EXPECT_EQ(screen.row(4), "    │ Setting       │ Value             │");
    EXPECT_EQ(screen.row(5), "    ├───────────────┼───────────────────┤");
    EXPECT_EQ(screen.row(6), "    │ Account       │ DEMO              │");
    EXPECT_EQ(screen.row(9), "    └───────────────┴───────────────────┘");
}

TEST_F(DemoSession, CommandsHelpUnknownAndLogout)
{
    logIn();
    // Blanks around a command and its letter case must not matter.
    type("  HELP \r");
    EXPECT_EQ(screen.row(1), "   Commands");
    // Every command the host takes has its line, logout the last.
    EXPECT_EQ(screen.row(6), "    title     sets the window's caption");
    EXPECT_EQ(screen.row(10), "    edit F    opens the host file F with the demo program on the work station");
    EXPECT_EQ(screen.row(18), "    sz        ZMODEM send (rz: two files, rb: YMODEM; zmodem rec: receive)");
    EXPECT_EQ(screen.row(19), "    logout    ends the session and logs in again");
    type("dir\r");
    EXPECT_EQ(screen.row(demohost::kPromptRow - 1), "Unknown command \"dir\": type help.");
    EXPECT_EQ(screen.row(demohost::kPromptRow), "DEMO>");
    // The code the work station types after a program it ran is its answer, not a command.
    for (const char *started : {"run\r", "exec /bin/true\r", "edit demo/welcome.txt\r"}) {
        SCOPED_TRACE(started);
        type(started);
        // This reply has to be consumed once: the "dir" after it must be read as a command again.
        type("0007\r");
        EXPECT_EQ(terminal.lastScreen(), "answer");
        EXPECT_EQ(screen.row(demohost::kPromptRow - 1), "The work station's program answered 0007.");
        type("dir\r");
        EXPECT_EQ(terminal.lastScreen(), "unknown") << "only the one line after the program";
    }
    type("logout\r");
    EXPECT_FALSE(terminal.loggedIn());
    EXPECT_EQ(screen.row(5), "  login:");
}

TEST(DemoTerminal, InputBeyondItsLimitIsIgnored)
{
    DemoTerminal terminal("DEMOHOST", "DEMO", "demo");
    // No return is sent, so the reply is the echo alone: of kMaxInput + 10 characters the last ten
    // bring nothing back.
    const std::string echoed = terminal.Receive(std::string(DemoTerminal::kMaxInput + 10, 'a'));
    EXPECT_EQ(echoed.size(), DemoTerminal::kMaxInput);
}

} // namespace
