// Text helpers of the resource script: logical lines from the file's bytes, the quoting of
// texts, and the operand reader of dialog and events lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace designer {

// A logical line holds at most this many characters; the rest of a longer one is dropped.
inline constexpr size_t kMaxLogicalLine = 16383;

// Cuts a script into logical lines: blank lines are skipped, a line whose last character that
// is not white space is '|' or ',' continues on the next one, and a line still continued at
// the end of the file is dropped. CR LF and LF both end a physical line.
std::vector<std::string> splitLogicalLines(std::string_view bytes);

// Where a logical line lies in the bytes: from the start of its first physical line to the end
// of its last one's line end. The blank lines before it lie between the previous one's end and
// its begin.
struct LineSpan {
    size_t begin = 0, end = 0;
};
std::vector<std::string> splitLogicalLines(std::string_view bytes, std::vector<LineSpan> *spans);

bool isScriptSpace(char c);

// One line a writer gives, with the logical line of the read script it stands for (-1: a line
// of its own); a verbatim line is that read line itself. A save keeps the bytes of the read
// line wherever the writer gives what it gave for it when the script was read.
struct OutLine {
    std::string text;
    int source = -1;
    bool verbatim = false;
};
using ScriptOut = std::vector<OutLine>;

// A text inside double quotes: a quote in the text is doubled, as resource compilers do, so a
// caption holding '"' reads back whole.
std::string scriptQuoted(std::string_view text);

// Reads the operands of one dialog or events line in turn.
class OperandReader {
public:
    explicit OperandReader(std::string_view line) : m_line(line) {}

    // A run of characters other than blank, tab, comma and double quote (and '|' in style
    // lists); empty when the line has run out.
    std::string word();
    std::string styleWord();
    // The text between double quotes, or empty (consuming nothing) when the next operand is
    // not quoted.
    std::string quotedText();
    // A signed decimal word; anything else, or nothing, reads as 0.
    int32_t number();
    // A word read as hexadecimal digits (an optional 0x prefix).
    uint32_t hexNumber();
    // What is left of the line after the separators that follow the current position.
    std::string_view restAfterSeparators();
    bool atEnd() const { return m_pos >= m_line.size(); }

private:
    std::string readWord(bool styleList);
    std::string_view m_line;
    size_t m_pos = 0;
};

// A word made only of an optional sign and decimal digits.
bool parseSignedDecimal(std::string_view word, int32_t &out);

} // namespace designer
