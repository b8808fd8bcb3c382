// Parsing the table source line by line; each fault names the line and what is wrong.
#include "terminal/EmuTableSource.h"

#include <array>
#include <charconv>
#include <string>

#include "terminal/Format.h"

namespace terminal {

namespace {

constexpr std::array<std::string_view, 33> kControlNames{
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF",
    "VT", "FF", "CR", "SO", "SI", "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US", "SP"};

class LineParser {
public:
    LineParser(std::string_view line, std::string_view source, size_t number)
        : m_line(line), m_source(source), m_number(number)
    {
    }

    [[noreturn]] void fail(const std::string &what) const
    {
        throw TableSourceError(strFormat("%.*s:%zu: %s", int(m_source.size()), m_source.data(),
                                         m_number, what.c_str()));
    }

    // The next token; a quoted character is one token even when it is '#' or ' '.
    std::string_view next()
    {
        while (m_at < m_line.size() && (m_line[m_at] == ' ' || m_line[m_at] == '\t'))
            ++m_at;
        if (m_at >= m_line.size() || m_line[m_at] == '#')
            return {};
        size_t start = m_at;
        if (m_line[m_at] == '\'' || m_line[m_at] == '"') {
            char quote = m_line[m_at];
            size_t end = m_line.find(quote, m_at + (quote == '\'' ? 2 : 1));
            if (end == std::string_view::npos)
                fail("unterminated quote");
            m_at = end + 1;
            return m_line.substr(start, m_at - start);
        }
        while (m_at < m_line.size() && m_line[m_at] != ' ' && m_line[m_at] != '\t')
            ++m_at;
        return m_line.substr(start, m_at - start);
    }

    uint8_t byte(std::string_view token) const
    {
        for (size_t i = 0; i < kControlNames.size(); ++i)
            if (token == kControlNames[i])
                return uint8_t(i);
        if (token == "DEL")
            return 0x7F;
        if (token.size() == 3 && token.front() == '\'' && token.back() == '\'')
            return uint8_t(token[1]);
        unsigned v = 0;
        if (token.size() == 4 && token.starts_with("0x") &&
            std::from_chars(token.data() + 2, token.data() + 4, v, 16).ptr == token.data() + 4)
            return uint8_t(v);
        fail("\"" + std::string(token) + "\" is not a byte (a control name, 'c' or 0xNN)");
    }

private:
    std::string_view m_line;
    std::string_view m_source;
    size_t m_number;
    size_t m_at = 0;
};

} // namespace

EmuTableFile parseTableSource(std::string_view text, std::string_view sourceName)
{
    EmuTableFile table;
    std::array<bool, kLargeLayoutSlots> seen{};
    size_t lineNumber = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        LineParser p(line, sourceName, lineNumber);
        std::string_view first = p.next();
        if (first.empty())
            continue;
        if (first == "format") {
            std::string_view layout = p.next();
            if (layout != "large" && layout != "small")
                p.fail("format must be large or small");
            table.format = layout == "large" ? kLargeLayoutFormat : 0;
            continue;
        }
        if (first == "header") {
            std::string_view quoted = p.next();
            if (quoted.size() < 2 || quoted.front() != '"' || quoted.size() - 2 > kTableHeaderBytes)
                p.fail(strFormat("header must be a quoted text of at most %zu bytes", kTableHeaderBytes));
            table.header = {};
            std::copy(quoted.begin() + 1, quoted.end() - 1, table.header.begin());
            continue;
        }
        int slotNumber = -1;
        auto [ptr, ec] = std::from_chars(first.data(), first.data() + first.size(), slotNumber);
        if (ec != std::errc() || ptr != first.data() + first.size() || slotNumber < 0 ||
            slotNumber >= kLargeLayoutSlots)
            p.fail(std::string("\"").append(first) + "\" is not a slot number (0-202), format or header");
        std::string_view name = p.next();
        if (name != kLoadedSlots[size_t(slotNumber)].name)
            p.fail(strFormat("slot %d is named \"%.*s\", not \"%.*s\"", slotNumber,
                             int(kLoadedSlots[size_t(slotNumber)].name.size()),
                             kLoadedSlots[size_t(slotNumber)].name.data(), int(name.size()), name.data()));
        if (seen[size_t(slotNumber)])
            p.fail(strFormat("slot %d appears twice", slotNumber));
        seen[size_t(slotNumber)] = true;
        std::string bytes;
        bool none = false;
        for (std::string_view token = p.next(); !token.empty(); token = p.next()) {
            if (token == "-")
                none = true;
            else
                bytes.push_back(char(p.byte(token)));
        }
        if (none && !bytes.empty())
            p.fail("\"-\" (no sequence) stands alone");
        if (!none && bytes.empty())
            p.fail("no bytes; write \"-\" for a slot without a sequence");
        if (bytes.size() > 0xFF)
            p.fail(strFormat("%zu bytes exceed a sequence's 255", bytes.size()));
        if (slotNumber >= kSmallLayoutSlots && !bytes.empty() && !table.largeLayout())
            p.fail(strFormat("slot %d needs the large layout", slotNumber));
        table.strings[size_t(slotNumber)] = std::move(bytes);
    }
    return table;
}

} // namespace terminal
