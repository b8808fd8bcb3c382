// The menu tokenizer. Words may carry '.', so menu ids such as "mnu.File_1" that the menu
// editor accepts survive a save and a load.
#include "designer/MenuTokenizer.h"

#include <cctype>

#include "designer/ScriptTables.h"

namespace designer {

namespace {

// Splits a line of menu or DEFINE script into tokens, moving m_pos forward over the text with each
// call of next(). That method handles strings, comments and numbers itself; a word goes through
// readWord() for upper-casing, then classify(), and a key or modifier on to readCombination(). The
// results sit in m_value and m_buffer, which the following next() resets, so a caller must read
// them first. The text and the symbol list are only referred to and must outlive the tokenizer.
struct KeywordEntry {
    std::string_view word;
    Token token;
};
constexpr KeywordEntry kKeywords[] = {
    {"MENUITEM", Token::MenuItem}, {"POPUP", Token::Popup}, {"BEGIN", Token::Begin},
    {"END", Token::End}, {"MENU", Token::Menu}, {"SEPARATOR", Token::Separator},
    {"CHECKED", Token::Checked}, {"RADIO", Token::Radio}, {"HIDDEN", Token::Hidden},
    {"DISABLE", Token::Disable}, {"ENABLE", Token::Enable}, {"DEFINE", Token::Define},
};

// Key names of the keyword table besides the writer's accelerator names.
constexpr NamedValue kKeyWords[] = {
    {"ESC", 0x100}, {"UP", 0x101}, {"DOWN", 0x102}, {"LEFT", 0x103}, {"RIGHT", 0x104},
    {"HOME", 0x105}, {"END", 0x106}, {"PGUP", 0x107}, {"PGDN", 0x108}, {"TAB", 0x109},
    {"BKSP", 0x10A}, {"INS", 0x10B}, {"DEL", 0x10C}, {"ENTER", 0x14D},
};
constexpr NamedValue kModifiers[] = {
    {"ALT", kKeyAlt}, {"CTL", kKeyCtrl}, {"CTRL", kKeyCtrl}, {"SHIFT", kKeyShift},
};

bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// Tries the short upper-case names first, then the writer's names without regard to case, so PGDN
// and PGDOWN both give 0x108.
bool keyCode(std::string_view upper, uint32_t &value)
{
    for (const auto &k : kKeyWords)
        if (k.name == upper) {
            value = k.code;
            return true;
        }
    for (const auto &k : kAcceleratorNames)
        if (equalsNoCase(k.name, upper)) {
            value = k.code;
            return true;
        }
    return false;
}

} // namespace

// The pointer refers into the vector, so it holds only until the vector changes.
const ScriptSymbol *findSymbol(const std::vector<ScriptSymbol> &symbols, std::string_view name)
{
    for (const auto &s : symbols)
        if (s.name == name)
            return &s;
    return nullptr;
}

std::string MenuTokenizer::readWord()
{
    std::string upper;
    while (m_pos < m_text.size() && isWordChar(m_text[m_pos]))
        upper += char(std::toupper(static_cast<unsigned char>(m_text[m_pos++])));
    return upper;
}

MenuTokenizer::Word MenuTokenizer::classify(const std::string &upper, Token &keyword,
                                            uint32_t &value) const
{
    // Symbols come first, so one that is named like a keyword hides it and the word reads as a
    // number.
    if (const ScriptSymbol *s = findSymbol(m_symbols, upper)) {
        value = uint32_t(s->value);
        return Word::Symbol;
    }
    // Keywords come before keys: unless a symbol has that name, a lone END is Token::End and not
    // the End key.
    for (const auto &k : kKeywords)
        if (k.word == upper) {
            keyword = k.token;
            return Word::Keyword;
        }
    for (const auto &m : kModifiers)
        if (m.name == upper) {
            value = m.code;
            return Word::Modifier;
        }
    return keyCode(upper, value) ? Word::Key : Word::None;
}

Token MenuTokenizer::next()
{
    m_buffer.clear();
    m_value = 0;
    auto skipBlanks = [this] {
        while (m_pos < m_text.size() &&
               (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' ||
                m_text[m_pos] == '\r'))
            ++m_pos;
    };
    skipBlanks();
    // At most one separating comma is taken: in 1,,2 the second comma comes back as Unknown with
    // the text ",".
    if (m_pos < m_text.size() && m_text[m_pos] == ',') {
        ++m_pos;
        skipBlanks();
    }
    if (m_pos >= m_text.size())
        return Token::EndOfLine;
    char c = m_text[m_pos];
    if (c == '"' || c == '\'') {
        ++m_pos;
        // Without a closing quote the string runs to the end of the text and is still returned as
        // String.
        while (m_pos < m_text.size()) {
            if (m_text[m_pos] == c) {
                // A doubled double quote stands for one, as the writer escapes it.
                if (c == '"' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"') {
                    m_buffer += c;
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                break;
            }
            m_buffer += m_text[m_pos++];
        }
        return Token::String;
    }
    if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/') {
        m_pos = m_text.size();
        return Token::Comment;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
        bool hex = c == '0' && m_pos + 1 < m_text.size() &&
                   (m_text[m_pos + 1] == 'x' || m_text[m_pos + 1] == 'X');
        if (hex)
            m_pos += 2;
        while (m_pos < m_text.size()) {
            char d = m_text[m_pos];
            // A to F count as 10 to 15 only after 0x, so 0x1F gives 1 * 16 + 15 = 31, while 12AB
            // stops at the A and leaves AB as the next word.
            int digit = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                      : hex && std::isxdigit(static_cast<unsigned char>(d))
                          ? std::toupper(static_cast<unsigned char>(d)) - 'A' + 10 : -1;
            if (digit < 0)
                break;
            m_value = m_value * (hex ? 16 : 10) + uint32_t(digit);
            ++m_pos;
        }
        m_buffer = std::to_string(m_value);
        return Token::Number;
    }
    // '_' and '.' can continue a word but not start one; here they come back alone, as
    // one-character Unknown tokens.
    if (!std::isalpha(static_cast<unsigned char>(c))) {
        ++m_pos;
        m_buffer = std::string(1, c);
        return Token::Unknown;
    }
    std::string upper = readWord();
    Token keyword = Token::Unknown;
    uint32_t value = 0;
    switch (classify(upper, keyword, value)) {
    case Word::Symbol:
        m_value = value;
        // The text is that of the unsigned value: a symbol of -1 reads as 4294967295.
        m_buffer = std::to_string(value);
        return Token::Number;
    case Word::Keyword:
        return keyword;
    case Word::Key:
    case Word::Modifier:
        return readCombination(classify(upper, keyword, value), value);
    case Word::None:
        break;
    }
    m_buffer = upper;
    return Token::Unknown;
}

Token MenuTokenizer::readCombination(Word first, uint32_t value)
{
    if (first == Word::Key) {
        m_value = value;
        return Token::KeyCombination;
    }
    uint32_t modifiers = value;
    for (;;) {
        if (m_pos >= m_text.size() || m_text[m_pos] != '+')
            return Token::Unknown; // a modifier must be followed directly by '+'
        ++m_pos;
        if (m_pos >= m_text.size() || !isWordChar(m_text[m_pos]))
            return Token::Unknown;
        std::string upper = readWord();
        Token keyword = Token::Unknown;
        uint32_t part = 0;
        // After a modifier END means the key, so it bypasses classify(), which would return the
        // keyword, and its code is set by hand below.
        Word kind = upper == "END" ? Word::Key : classify(upper, keyword, part);
        if (upper == "END")
            part = 0x106;
        if (kind == Word::Modifier) {
            // CTL and CTRL share one bit, so CTL+CTRL+A is refused just as CTRL+CTRL+A is.
            if (modifiers & part)
                return Token::Unknown;
            modifiers |= part;
            continue;
        }
        if (kind == Word::Key) {
            // Key codes lie below 0x1000, where the modifier bits start, so the sum cannot carry
            // into them: CTRL+SHIFT+F1 is 0x2000 + 0x1000 + 0x10D = 0x310D.
            m_value = modifiers + part;
            return Token::KeyCombination;
        }
        // A single letter or digit after a modifier is the key of that character; the writer
        // writes digits this way too.
        if (kind == Word::None && upper.size() == 1) {
            m_value = modifiers + uint32_t(static_cast<unsigned char>(upper[0]));
            return Token::KeyCombination;
        }
        return Token::Unknown;
    }
}

} // namespace designer
