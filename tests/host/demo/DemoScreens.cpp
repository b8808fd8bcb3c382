// The demo host's screens; see DemoScreens.h.
#include "DemoScreens.h"

#include <array>

namespace demohost {

namespace {

constexpr char ESC = 0x1B, BS = 0x08;

} // namespace

Wy99Stream &Wy99Stream::clear()
{
    m_out += {ESC, '+'};
    return *this;
}

// Both count from 0: row 5, column 2 goes out as '%' and '"', and 0 as a blank.
Wy99Stream &Wy99Stream::at(unsigned row, unsigned column)
{
    // Row and column travel as characters, offset by a blank.
    m_out += {ESC, '=', char(' ' + row), char(' ' + column)};
    return *this;
}

// The flags are ORed into '0' (0x30), so they must lie in the low four bits to arrive: 0x04 and
// 0x08 together give 0x3C, '<'. The attribute holds until the next call, which is why the screens
// end a marked text with kNormal.
Wy99Stream &Wy99Stream::attr(uint8_t bits)
{
    m_out += {ESC, 'G', char('0' | bits)};
    return *this;
}

Wy99Stream &Wy99Stream::text(std::string_view s)
{
    m_out += s;
    return *this;
}

Wy99Stream &Wy99Stream::eraseToEndOfLine()
{
    m_out += {ESC, 't'};
    return *this;
}

// One character costs seven bytes, and a count of 0 adds nothing. Ordinary text can follow
// directly, as the graphics set is never left on.
Wy99Stream &Wy99Stream::line(Line what, unsigned count)
{
    // Each character goes in its own switch to the graphics set and back, as the emulation
    // table knows them.
    for (unsigned i = 0; i < count; ++i)
        m_out += {ESC, 'c', 'E', char(what), ESC, 'c', 'D'};
    return *this;
}

Wy99Stream &Wy99Stream::eraseLeft()
{
    // FF moves the cursor right on this terminal, so the blank is written and stepped back over.
    m_out += {BS, ' ', BS};
    return *this;
}

std::string BannerScreen(std::string_view hostName)
{
    Wy99Stream s;
    s.clear().at(1, 2).attr(Wy99Stream::kReverse).text(" ORVEX demo host ").text(hostName).text(" ").attr(Wy99Stream::kNormal);
    s.at(3, 2).text("Log in as DEMO with the password demo.");
    return s.bytes();
}

// Row 6 is cleared first because a password prompt may still stand there; row 5 comes last so that
// the cursor ends behind "login: ". A refusal on row 8 stays readable.
std::string LoginPrompt()
{
    Wy99Stream s;
    s.at(6, 2).eraseToEndOfLine().at(5, 2).eraseToEndOfLine().text("login: ");
    return s.bytes();
}

std::string PasswordPrompt()
{
    Wy99Stream s;
    s.at(6, 2).eraseToEndOfLine().text("Password: ");
    return s.bytes();
}

// The cursor is left on row 8, so a prompt has to follow before the user types again.
std::string LoginRefused()
{
    Wy99Stream s;
    s.at(8, 2).eraseToEndOfLine().attr(Wy99Stream::kDim).text("Login incorrect.").attr(Wy99Stream::kNormal);
    return s.bytes();
}

// The screens append this last: it wipes the command typed before and leaves the cursor behind ">
// " for the next one. Output added after it would move the cursor away.
std::string Prompt(std::string_view account)
{
    Wy99Stream s;
    s.at(kPromptRow, 0).eraseToEndOfLine().text(account).text("> ");
    return s.bytes();
}

std::string WelcomeScreen(std::string_view hostName, std::string_view account)
{
    Wy99Stream s;
    s.clear().at(1, 2).text("Welcome to ").text(hostName).text(", ").text(account).text(".");
    s.at(3, 2).text("Type ").attr(Wy99Stream::kUnderline).text("help").attr(Wy99Stream::kNormal).text(" for the commands.");
    return s.bytes() + Prompt(account);
}

std::string HelpScreen(std::string_view account)
{
    // Every command the host takes; a command's variants share its line.
    constexpr std::array<std::array<std::string_view, 2>, 17> kCommands = {{
        {"help", "this page"},
        {"attr", "the display attributes"},
        {"lines", "the line graphics"},
        {"title", "sets the window's caption"},
        {"mouse", "asks for mouse reports"},
        {"run", "runs the demo program on the work station"},
        {"exec X", "runs the program X on the work station"},
        {"edit F", "opens the host file F with the demo program on the work station"},
        {"putfile", "sends a file to the work station"},
        {"getfile", "fetches a file from the work station"},
        {"form", "opens a form (pick, menu, resources: other forms)"},
        {"sound", "asks for a sound (video: a video; webhelp: a web help page)"},
        {"window", "opens child windows (select 1, select 2)"},
        {"picture", "opens a picture"},
        {"print", "prints a page (print start: left open; print line)"},
        {"sz", "ZMODEM send (rz: two files, rb: YMODEM; zmodem rec: receive)"},
        {"logout", "ends the session and logs in again"},
    }};
    Wy99Stream s;
    s.clear().at(1, 2).attr(Wy99Stream::kReverse).text(" Commands ").attr(Wy99Stream::kNormal);
    // The 17 entries fill rows 3 to 19. A new one needs the array size raised and its row kept off
    // kPromptRow, which Prompt erases.
    unsigned row = 3;
    for (const auto &[name, what] : kCommands) {
        // A name has columns 4 to 13; a longer one is overwritten by its description.
        s.at(row, 4).text(name).at(row, 14).text(what);
        ++row;
    }
    return s.bytes() + Prompt(account);
}

std::string AttrScreen(std::string_view account)
{
    struct Sample {
        std::string_view name;
        uint8_t bits;
    };
    constexpr std::array<Sample, 7> kSamples = {{
        {"Normal", Wy99Stream::kNormal},
        {"Reverse", Wy99Stream::kReverse},
        {"Underline", Wy99Stream::kUnderline},
        {"Blink", Wy99Stream::kBlink},
        {"Dim", Wy99Stream::kDim},
        {"Reverse underline", Wy99Stream::kReverse | Wy99Stream::kUnderline},
        {"Dim reverse", Wy99Stream::kDim | Wy99Stream::kReverse},
    }};
    Wy99Stream s;
    s.clear().at(1, 2).attr(Wy99Stream::kReverse).text(" Display attributes ").attr(Wy99Stream::kNormal);
    unsigned row = 3;
    for (const Sample &sample : kSamples) {
        // The cursor moves before the attribute is set, so the gap between name and sample stays
        // plain.
        s.at(row, 4).text(sample.name).at(row, kAttrSampleColumn);
        s.attr(sample.bits).text("The quick brown fox").attr(Wy99Stream::kNormal);
        ++row;
    }
    return s.bytes() + Prompt(account);
}

std::string LinesScreen(std::string_view account)
{
    using L = Wy99Stream::Line;
    // A two-column table: the left column 15 cells wide, the right one 19.
    constexpr unsigned kLeft = 4, kMiddle = 20, kRight = 40, kTop = 3, kBottom = 9, kDivider = 5;
    // Draws a whole edge from the cursor on: 1 + 15 + 1 + 19 + 1 = 37 cells, columns 4 to 40, so
    // that its joints meet the verticals of the rows.
    auto rule = [](Wy99Stream &s, L first, L cross, L last) {
        s.line(first).line(L::Horizontal, kMiddle - kLeft - 1).line(cross).line(L::Horizontal, kRight - kMiddle - 1).line(last);
    };
    Wy99Stream s;
    s.clear().at(1, 2).attr(Wy99Stream::kReverse).text(" Line graphics ").attr(Wy99Stream::kNormal);
    s.at(kTop, kLeft);
    rule(s, L::TopLeft, L::TopTee, L::TopRight);
    s.at(kDivider, kLeft);
    rule(s, L::LeftTee, L::Cross, L::RightTee);
    s.at(kBottom, kLeft);
    rule(s, L::BottomLeft, L::BottomTee, L::BottomRight);
    const std::array<std::array<std::string_view, 2>, 4> rows = {{
        {"Setting", "Value"},
        {"Account", account},
        {"Terminal", "Wyse 99GT"},
        {"Screen", "80 x 25"},
    }};
    unsigned row = kTop + 1;
    for (const auto &[name, value] : rows) {
        // The entries take row 4, then 6 to 8, as 5 holds the divider. A fifth would land on the
        // bottom edge at 9 unless kBottom grows.
        if (row == kDivider)
            ++row;
        s.at(row, kLeft).line(L::Vertical).text(" ").text(name);
        s.at(row, kMiddle).line(L::Vertical).text(" ").text(value);
        // The value starts at column 22, so 18 characters fit. This border is placed by position
        // and written last, so it replaces a 19th character instead of being pushed right.
        s.at(row, kRight).line(L::Vertical);
        ++row;
    }
    return s.bytes() + Prompt(account);
}

std::string ProgramAnswer(std::string_view answer, std::string_view account)
{
    Wy99Stream s;
    s.at(kPromptRow - 1, 0).eraseToEndOfLine().text("The work station's program answered ").text(answer).text(".");
    return s.bytes() + Prompt(account);
}

// The line above the prompt is erased first, so a short message leaves no tail of a longer one;
// the rest of the screen stays.
std::string MessageLine(std::string_view text, std::string_view account)
{
    Wy99Stream s;
    s.at(kPromptRow - 1, 0).eraseToEndOfLine().text(text);
    return s.bytes() + Prompt(account);
}

std::string UnknownCommand(std::string_view command, std::string_view account)
{
    return MessageLine("Unknown command \"" + std::string(command) + "\": type help.", account);
}

} // namespace demohost
