// Logical lines, quoting and the operand reader of the resource script.
#include "designer/ScriptText.h"

namespace designer {

// Cuts the bytes of a resource script into logical lines and takes single lines apart into
// operands. splitLogicalLines gathers continued physical lines in one pending string and, on
// request, records the byte range they came from. OperandReader walks a line with one position
// that moves forward only, so operands must be asked for in the order they stand. The word and
// number readers share readWord; quotedText scans for itself, because a word ends at a quote.
// scriptQuoted writes the form that quotedText reads back.
bool isScriptSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

namespace {

std::string_view trimLeft(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && isScriptSpace(s[i]))
        ++i;
    return s.substr(i);
}

size_t lastNonSpace(std::string_view s)
{
    size_t i = s.size();
    while (i > 0 && isScriptSpace(s[i - 1]))
        --i;
    return i; // one past the last character that is not white space, 0 when there is none
}

void appendBounded(std::string &line, std::string_view text)
{
    // Without this test the subtraction would wrap once the line is longer than the limit; text
    // past the limit is dropped without a report.
    if (line.size() < kMaxLogicalLine)
        line.append(text.substr(0, kMaxLogicalLine - line.size()));
}

} // namespace

std::vector<std::string> splitLogicalLines(std::string_view bytes)
{
    return splitLogicalLines(bytes, nullptr);
}

std::vector<std::string> splitLogicalLines(std::string_view bytes, std::vector<LineSpan> *spans)
{
    std::vector<std::string> lines;
    std::string pending;
    bool continuing = false;
    size_t pos = 0, begin = 0;
    while (pos < bytes.size()) {
        const size_t start = pos;
        size_t end = bytes.find('\n', pos);
        std::string_view physical = bytes.substr(pos, end == std::string_view::npos ? end : end - pos);
        pos = end == std::string_view::npos ? bytes.size() : end + 1;
        if (!physical.empty() && physical.back() == '\r')
            physical.remove_suffix(1);
        size_t last = lastNonSpace(physical);
        if (last == 0)
            continue; // a blank line neither starts nor ends a logical line
        if (continuing) {
            appendBounded(pending, trimLeft(physical));
        } else {
            appendBounded(pending, physical);
            // Set for the first physical line only, so the span of a continued line reaches back
            // to where it started.
            begin = start;
        }
        // Taken from the physical line, not from pending: a line cut at the limit still continues
        // where its source does.
        char tail = physical[last - 1];
        if (tail == '|' || tail == ',') {
            // The white space after the continuation mark becomes exactly one blank.
            pending.resize(lastNonSpace(pending));
            appendBounded(pending, " ");
            continuing = true;
        } else {
            lines.push_back(std::move(pending));
            if (spans)
                spans->push_back({begin, pos});
            // A moved-from string has unspecified content, so it is emptied before the next line
            // is appended.
            pending.clear();
            continuing = false;
        }
    }
    return lines;
}

std::string scriptQuoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    out += '"';
    return out;
}

namespace {
bool isWordSeparator(char c, bool styleList)
{
    return c == ' ' || c == '\t' || c == ',' || c == '"' || (styleList && c == '|');
}
} // namespace

std::string OperandReader::readWord(bool styleList)
{
    while (m_pos < m_line.size() && isWordSeparator(m_line[m_pos], styleList))
        ++m_pos;
    size_t start = m_pos;
    while (m_pos < m_line.size() && !isWordSeparator(m_line[m_pos], styleList))
        ++m_pos;
    return std::string(m_line.substr(start, m_pos - start));
}

std::string OperandReader::word() { return readWord(false); }
std::string OperandReader::styleWord() { return readWord(true); }

std::string OperandReader::quotedText()
{
    // Works on a copy of the position, so that a missing quote leaves m_pos where it was.
    size_t p = m_pos;
    while (p < m_line.size() && (m_line[p] == ' ' || m_line[p] == '\t' || m_line[p] == ','))
        ++p;
    if (p >= m_line.size() || m_line[p] != '"')
        return {};
    std::string text;
    ++p;
    while (p < m_line.size()) {
        if (m_line[p] == '"') {
            // A doubled quote stands for one: "a""b" reads as a"b. A text that is never closed
            // runs to the end of the line.
            if (p + 1 < m_line.size() && m_line[p + 1] == '"') {
                text += '"';
                p += 2;
                continue;
            }
            ++p;
            break;
        }
        text += m_line[p++];
    }
    // The separators after the closing quote go with it; a quote there opens the next
    // operand, which may be quoted too.
    while (p < m_line.size() && (m_line[p] == ' ' || m_line[p] == '\t' || m_line[p] == ','))
        ++p;
    m_pos = p;
    return text;
}

bool parseSignedDecimal(std::string_view word, int32_t &out)
{
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '-' || word[i] == '+'))
        negative = word[i++] == '-';
    if (i == word.size())
        return false;
    uint32_t value = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9')
            return false;
        // 4294967295 therefore reads as -1. On a failure `out` keeps its old value.
        value = value * 10 + uint32_t(word[i] - '0'); // wraps like the 32-bit field it fills
    }
    // Negating while unsigned avoids signed overflow: -2147483648 comes out exactly.
    out = int32_t(negative ? 0u - value : value);
    return true;
}

int32_t OperandReader::number()
{
    int32_t value = 0;
    // The word is consumed even when it is no number, so the operands after it keep their places.
    return parseSignedDecimal(word(), value) ? value : 0;
}

uint32_t OperandReader::hexNumber()
{
    std::string w = word();
    std::string_view digits = w;
    if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    uint32_t value = 0;
    for (char c : digits) {
        int d = c >= '0' && c <= '9' ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        // Keeps the digits read so far: 12G gives 0x12. Beyond eight digits the leading ones are
        // shifted out.
        if (d < 0)
            break;
        value = value << 4 | uint32_t(d);
    }
    return value;
}

std::string_view OperandReader::restAfterSeparators()
{
    // Stops before a quote, which belongs to the rest and must reach the caller.
    while (m_pos < m_line.size() && isWordSeparator(m_line[m_pos], false) && m_line[m_pos] != '"')
        ++m_pos;
    return m_line.substr(m_pos);
}

} // namespace designer
