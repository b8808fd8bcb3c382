// Symbol labels and the symbol file.
#include "designer/SymbolLabels.h"

#include <algorithm>
#include <cctype>

#include "designer/AtomicFile.h"
#include "designer/EditorUtils.h"

namespace designer {

namespace {
// Keeps a list of symbol labels and converts it from and to the text of a symbol file made of
// #define lines. ReadSymbolFile loads the bytes and hands them to ReadSymbolText, which clears the
// list, pulls characters through SymbolChars and adds a label for each definition it can parse.
// AddLabel keeps ids and names unique, and Insert keeps the order that SymbolFileText later
// writes. WriteSymbolFile saves that text and resets the modified flag.
constexpr size_t kMaxSymbolFile = 16u << 20;
// A definition with a longer name is skipped when a file is read; AddLabel itself sets no such
// limit.
constexpr size_t kMaxSymbolName = 255;
} // namespace

void SymbolLabels::Insert(SymbolLabel label)
{
    auto fromFile = [](const SymbolLabel &l) { return l.filePos >= 0; };
    auto at = m_labels.begin();
    if (label.filePos >= 0) {
        // Among the file's labels by position, before every label without one.
        while (at != m_labels.end() && fromFile(*at) && at->filePos < label.filePos)
            ++at;
    } else {
        // Labels without a file position follow all those that have one, in ascending id order.
        while (at != m_labels.end() && (fromFile(*at) || at->id < label.id))
            ++at;
    }
    m_labels.insert(at, std::move(label));
}

LabelResult SymbolLabels::AddLabel(std::string_view name, int32_t id, int32_t filePos, int32_t valueOffset)
{
    if (name.empty())
        return LabelResult::EmptyName;
    for (const auto &l : m_labels) {
        // Both id and name must be new; the first label in the list that clashes decides which
        // result is returned.
        if (l.id == id)
            return LabelResult::SameId;
        if (l.name == name)
            return LabelResult::SameName;
    }
    Insert({std::string(name), id, filePos, valueOffset});
    return LabelResult::Added;
}

const SymbolLabel *SymbolLabels::FindLabelById(int32_t id) const
{
    // The pointer leads to the stored label itself, so it must not be used after ClearLabels.
    for (const auto &l : m_labels)
        if (l.id == id)
            return &l;
    return nullptr;
}

void SymbolLabels::ClearLabels()
{
    m_labels.clear();
    modified = false;
    m_path.clear();
}

namespace {

// Characters of a symbol file with comments read as blanks and Ctrl-Z ending the input.
class SymbolChars {
public:
    explicit SymbolChars(std::string_view text) : m_text(text.substr(0, std::min(text.find('\x1A'), text.size()))) {}

    // -1 at the end.
    int next()
    {
        // The second half of a // comment: it was returned as a blank, and the line end already
        // stepped over follows now. Without it the definition after the comment would not be seen
        // at a line start.
        if (m_pendingLineEnd) {
            m_pendingLineEnd = false;
            m_atLineStart = true;
            return '\n';
        }
        if (m_pos >= m_text.size())
            return -1;
        char c = m_text[m_pos++];
        if (c == '/' && m_pos < m_text.size() && m_text[m_pos] == '*') {
            size_t end = m_text.find("*/", m_pos + 1);
            m_pos = end == std::string_view::npos ? m_text.size() : end + 2;
            c = ' ';
        } else if (c == '/' && m_pos < m_text.size() && m_text[m_pos] == '/') {
            size_t end = m_text.find_first_of("\r\n", m_pos);
            m_pos = end == std::string_view::npos ? m_text.size() : end;
            m_atLineStart = false;
            m_pendingLineEnd = m_pos < m_text.size();
            if (m_pendingLineEnd)
                ++m_pos;
            return ' ';
        }
        m_atLineStart = c == '\r' || c == '\n';
        // Through unsigned char, so that a byte of 0x80 or above cannot be taken for the -1 that
        // means the end.
        return static_cast<unsigned char>(c);
    }
    bool atLineStart() const { return m_atLineStart; }
    size_t pos() const { return m_pos; }

private:
    std::string_view m_text;
    size_t m_pos = 0;
    bool m_atLineStart = true;
    bool m_pendingLineEnd = false;
};

bool isBlank(int c) { return c == ' ' || c == '\t'; }
bool endsToken(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c < 0; }

// A token after blanks and tabs; its first character must be a letter, a digit, '+', '-' or
// '_'. Empty when it is not; `last` is the character that ended it.
std::string readToken(SymbolChars &in, int &last, size_t &start)
{
    int c = in.next();
    while (isBlank(c))
        c = in.next();
    // The position is already one past the character just read. The value has a meaning only when
    // a token is returned.
    start = in.pos() - 1;
    std::string token;
    if (c < 0 || !(std::isalnum(c) || c == '+' || c == '-' || c == '_')) {
        last = c;
        return token;
    }
    while (!endsToken(c)) {
        token += char(c);
        c = in.next();
    }
    last = c;
    return token;
}

// "0x" and hexadecimal digits only, or a digit, '+' or '-' and decimal digits only.
bool parseValue(const std::string &text, int32_t &value)
{
    // Reading the first character requires a text that is not empty; the caller checks that first.
    std::string_view number = text;
    // After a plus only decimal digits may follow, so +0x10 and +-5 are refused.
    if (number[0] == '+') {
        number.remove_prefix(1);
        if (number.empty() || !std::isdigit(static_cast<unsigned char>(number[0])) ||
            number.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
    }
    if (number == "-" || !IsNumberText(number))
        return false;
    value = ParseNumber(number);
    return true;
}

} // namespace

SymbolFileResult SymbolLabels::ReadSymbolText(std::string_view text)
{
    SymbolFileResult result;
    result.opened = true;
    ClearLabels();
    SymbolChars in(text);
    for (;;) {
        // Asked before next(), which overwrites the state. The # must be the very first character
        // of its line; a blank or a comment before it rules the line out.
        bool lineStart = in.atLineStart();
        int c = in.next();
        if (c < 0)
            break;
        if (c != '#' || !lineStart)
            continue;
        size_t hash = in.pos() - 1;
        bool directive = true;
        // Characters read before a mismatch are not put back. If one was a line end, atLineStart
        // still reports it on the next round.
        for (char d : std::string_view("define"))
            if (in.next() != d) {
                directive = false;
                break;
            }
        if (!directive || !isBlank(in.next()))
            continue;
        int last = 0;
        size_t start = 0;
        std::string name = readToken(in, last, start);
        if (name.empty() || last < 0 || name.size() > kMaxSymbolName)
            continue; // a name that runs into the end of the file is dropped
        // The line end has been consumed by now, so reading on would take a value from the
        // following line.
        if (last == '\r' || last == '\n')
            continue;
        size_t valueStart = 0;
        std::string valueText = readToken(in, last, valueStart);
        int32_t value = 0;
        if (valueText.empty() || !parseValue(valueText, value))
            continue;
        // The value's offset counts from the #: in "#define OK 12" at the start of a file the
        // position is 0 and the offset 11. On a clash the earlier definition stays.
        if (AddLabel(name, value, int32_t(hash), int32_t(valueStart - hash)) != LabelResult::Added)
            ++result.duplicates;
    }
    result.ok = true;
    return result;
}

SymbolFileResult SymbolLabels::ReadSymbolFile(const std::string &path, const std::string &resourceFile)
{
    std::string full = path;
    // A bare file name is looked up beside the resource file: ids.h with res/app.rc gives
    // res/ids.h. A path with a slash is used as given.
    if (path.find('/') == std::string::npos && resourceFile.find('/') != std::string::npos)
        full = resourceFile.substr(0, resourceFile.rfind('/') + 1) + path;
    std::string bytes;
    SymbolFileResult result;
    if (!readWholeFile(full, kMaxSymbolFile, bytes, result.error))
        return result; // the labels stay as they were
    result = ReadSymbolText(bytes);
    // Must follow ReadSymbolText, whose ClearLabels call empties the path.
    m_path = full;
    return result;
}

std::string SymbolLabels::SymbolFileText() const
{
    std::string out = "// Symbol labels of the form designer.\n";
    for (const auto &l : m_labels) {
        std::string name = l.name;
        // Pads short names to 32 columns; the maximum keeps resize from cutting longer ones.
        name.resize(std::max<size_t>(name.size(), 32), ' ');
        out += "#define " + name + " " + std::to_string(l.id) + "\n";
    }
    return out;
}

bool SymbolLabels::WriteSymbolFile(const std::string &path, std::string &error)
{
    // On a failure the modified flag stays set if it was, so the labels still count as unsaved.
    if (!writeFileAtomically(path, SymbolFileText(), error))
        return false;
    modified = false;
    return true;
}

} // namespace designer
