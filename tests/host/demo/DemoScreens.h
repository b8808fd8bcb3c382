// The demo host's screens as the byte streams a host program writes to a Wyse 99GT: the
// banner with the login, the prompt, the help page, a page of display attributes and a page
// of line graphics. Rows and columns count from 0 on an 80 x 25 screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace demohost {

// The Wyse 99GT sequences the screens are written with (the terminal's own, as its terminfo
// entry gives them).
class Wy99Stream {
public:
    // Attribute bits of the \EG byte.
    static constexpr uint8_t kNormal = 0, kBlink = 0x02, kReverse = 0x04, kUnderline = 0x08, kDim = 0x40;
    // Line-drawing characters, by the character the terminal's graphics set shows them with.
    enum class Line : char {
        TopLeft = 'Z', TopRight = '?', BottomLeft = '@', BottomRight = 'Y', Horizontal = 'D', Vertical = '3',
        LeftTee = 'C', RightTee = '4', TopTee = 'B', BottomTee = 'A', Cross = 'E',
    };

    Wy99Stream &clear();
    Wy99Stream &at(unsigned row, unsigned column);
    Wy99Stream &attr(uint8_t bits);
    Wy99Stream &text(std::string_view s);
    Wy99Stream &eraseToEndOfLine();
    Wy99Stream &line(Line what, unsigned count = 1);
    Wy99Stream &eraseLeft(); // one typed character taken back
    const std::string &bytes() const { return m_out; }

private:
    std::string m_out;
};

inline constexpr unsigned kPromptRow = 23;
// Where the attribute page writes its samples.
inline constexpr unsigned kAttrSampleColumn = 24;

std::string BannerScreen(std::string_view hostName);
std::string LoginPrompt();
std::string PasswordPrompt();
std::string Prompt(std::string_view account);
std::string WelcomeScreen(std::string_view hostName, std::string_view account);
std::string HelpScreen(std::string_view account);
std::string AttrScreen(std::string_view account);
std::string LinesScreen(std::string_view account);
// A line of text above a fresh prompt.
std::string MessageLine(std::string_view text, std::string_view account);
std::string UnknownCommand(std::string_view command, std::string_view account);
// The line the work station typed after a program it ran for the host: its answer code.
std::string ProgramAnswer(std::string_view answer, std::string_view account);
std::string LoginRefused();

} // namespace demohost
