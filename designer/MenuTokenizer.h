// The tokenizer of menu and DEFINE lines: strings, numbers, keywords, the file's symbols and
// accelerator key combinations, one token at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace designer {

struct ScriptSymbol {
    std::string name;
    int32_t value;
    int line = -1; // the DEFINE line it was read from, -1 when a menu item added it
};

enum class Token {
    EndOfLine, String, Comment, Number, Unknown, KeyCombination,
    MenuItem, Popup, Begin, End, Menu, Separator, Checked, Radio, Hidden, Disable, Enable, Define,
};

class MenuTokenizer {
public:
    MenuTokenizer(std::string_view text, const std::vector<ScriptSymbol> &symbols)
        : m_text(text), m_symbols(symbols) {}

    Token next();
    // The value of the last number or key combination.
    uint32_t value() const { return m_value; }
    // The text of the last string, or the upper-case word of the last unknown word.
    const std::string &text() const { return m_buffer; }
    // What follows the last token.
    std::string_view rest() const { return m_text.substr(m_pos); }

private:
    enum class Word { Keyword, Key, Modifier, Symbol, None };
    Word classify(const std::string &upper, Token &keyword, uint32_t &value) const;
    std::string readWord();
    Token readCombination(Word first, uint32_t value);

    std::string_view m_text;
    const std::vector<ScriptSymbol> &m_symbols;
    size_t m_pos = 0;
    uint32_t m_value = 0;
    std::string m_buffer;
};

// The first symbol of that exact (upper-case) name, or null.
const ScriptSymbol *findSymbol(const std::vector<ScriptSymbol> &symbols, std::string_view name);

} // namespace designer
