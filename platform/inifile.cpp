// INI lines in memory, grouped by section with an index of section and key names kept right by
// every edit, so that reading or writing a whole profile costs time in proportion to it; the
// atomic save.
#include "platform/inifile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace platform {
namespace {

// No profile or settings file comes near this; a bigger one is not ours.
constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

constexpr std::string_view kBlanks = " \t\f\v";

std::string_view trim(std::string_view s)
{
    size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(kBlanks) - b + 1);
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

std::optional<std::string_view> headerName(std::string_view line)
{
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;  // blanks trimmed, quotes kept
};

std::optional<KeyLine> keyLine(std::string_view line)
{
    std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || headerName(t))
        return std::nullopt;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos || trim(t.substr(0, eq)).empty())
        return std::nullopt;
    return KeyLine{trim(t.substr(0, eq)), trim(t.substr(eq + 1))};
}

// A line in a section that holds text but neither a key nor a comment.
bool isBareLine(std::string_view line)
{
    std::string_view t = trim(line);
    return !t.empty() && t.front() != ';' && !headerName(t) && !keyLine(t);
}

std::string unquote(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// Reading drops the blanks around a value and one pair of quotes around it, as the Windows
// profile functions do, so a value that starts or ends with a blank, or is itself quoted, is
// written inside quotes to read back whole (a scrambled password can start with a blank).
std::string storedForm(std::string_view value)
{
    // A CR at the end would join the line end and read as CRLF.
    const bool edgeBlank = !value.empty() && (kBlanks.find(value.front()) != std::string_view::npos ||
                                              kBlanks.find(value.back()) != std::string_view::npos ||
                                              value.back() == '\r');
    if (edgeBlank || unquote(value).size() != value.size())
        return std::string("\"").append(value) + "\"";
    return std::string(value);
}

void refuseLineBreaks(std::string_view what, std::string_view s, std::string_view breaks = "\r\n")
{
    if (s.find_first_of(breaks) != std::string_view::npos)
        throw std::invalid_argument(std::string(what) + " \"" + std::string(s) +
                                    "\" holds a line break");
}

// A name that reading would not find again: lookups compare the trimmed name.
void refuseEdgeBlanks(std::string_view what, std::string_view name)
{
    if (trim(name).size() != name.size())
        throw std::invalid_argument(std::string(what) + " \"" + std::string(name) + "\" starts or ends with a blank");
}

void checkSectionName(std::string_view section)
{
    refuseLineBreaks("INI section name", section);
    refuseEdgeBlanks("INI section name", section);
    if (trim(section).empty() || section.find(']') != std::string_view::npos)
        throw std::invalid_argument("INI section name \"" + std::string(section) +
                                    "\" is empty or holds ']'");
}

void checkKeyName(std::string_view key)
{
    refuseLineBreaks("INI key", key);
    refuseEdgeBlanks("INI key", key);
    std::string_view t = trim(key);
    if (t.empty() || key.find('=') != std::string_view::npos || t.front() == ';' || t.front() == '[')
        throw std::invalid_argument("INI key \"" + std::string(key) +
                                    "\" is empty, holds '=' or starts with ';' or '['");
}

[[noreturn]] void fail(const std::string &what, const fs::path &file, int err)
{
    throw IniError(what + " " + file.string() + ": " + std::strerror(err));
}

} // namespace

size_t IniFile::NameHash::operator()(std::string_view name) const
{
    // FNV-1a over the lower-case letters.
    size_t h = 14695981039346656037ull;
    for (char c : name)
        h = (h ^ uint8_t(lowerAscii(c))) * 1099511628211ull;
    return h;
}

bool IniFile::NameEqual::operator()(std::string_view a, std::string_view b) const { return sameName(a, b); }

IniFile IniFile::parse(std::string_view text)
{
    IniFile ini;
    bool eolSeen = false;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        Line line;
        if (nl == std::string_view::npos) {
            line.text = std::string(text);
            text = {};
        } else {
            std::string_view t = text.substr(0, nl);
            bool crlf = !t.empty() && t.back() == '\r';
            line.text = std::string(crlf ? t.substr(0, t.size() - 1) : t);
            line.eol = crlf ? "\r\n" : "\n";
            text.remove_prefix(nl + 1);
            if (!eolSeen) {
                ini.m_eol = line.eol;
                eolSeen = true;
            }
        }
        if (headerName(line.text))
            ini.m_blocks.emplace_back();
        ini.m_blocks.back().lines.push_back(std::move(line));
    }
    for (size_t b = 1; b < ini.m_blocks.size(); ++b)
        indexKeys(ini.m_blocks[b]);
    ini.indexSections();
    return ini;
}

IniFile IniFile::load(const fs::path &file)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return IniFile();
        fail("cannot open INI file", file, errno);
    }
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && size_t(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        throw IniError("INI file " + file.string() + " is " + std::to_string(st.st_size) +
                       " bytes, more than the " + std::to_string(kMaxFileBytes) + " allowed");
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            fail("cannot read INI file", file, err);
        }
        if (n == 0)
            break;
        text.append(buf, size_t(n));
        if (text.size() > kMaxFileBytes) {
            ::close(fd);
            throw IniError("INI file " + file.string() + " grew past the " +
                           std::to_string(kMaxFileBytes) + " bytes allowed");
        }
    }
    ::close(fd);
    return parse(text);
}

std::string IniFile::text() const
{
    std::string out;
    for (const Block &block : m_blocks)
        for (const Line &line : block.lines)
            out.append(line.text).append(line.eol);
    return out;
}

void IniFile::save(const fs::path &file, SavedMode mode) const
{
    try {
        saveFileAtomically(file, text(), mode);
    } catch (const FileSaveError &e) {
        throw IniError(std::string("INI file: ") + e.what());
    }
}

void IniFile::indexKeys(Block &block)
{
    block.keys.clear();
    for (size_t i = 1; i < block.lines.size(); ++i)
        if (auto k = keyLine(block.lines[i].text))
            block.keys.try_emplace(std::string(k->key), i);
}

void IniFile::indexSections()
{
    m_sections.clear();
    for (size_t b = 1; b < m_blocks.size(); ++b)
        m_sections.try_emplace(std::string(*headerName(m_blocks[b].lines[0].text)), b);
}

IniFile::Block *IniFile::findSection(std::string_view name)
{
    auto it = m_sections.find(name);
    return it == m_sections.end() ? nullptr : &m_blocks[it->second];
}

const IniFile::Block *IniFile::findSection(std::string_view name) const
{
    return const_cast<IniFile *>(this)->findSection(name);
}

std::optional<size_t> IniFile::findKey(const Block &block, std::string_view key) const
{
    auto it = block.keys.find(key);
    if (it == block.keys.end())
        return std::nullopt;
    return it->second;
}

size_t IniFile::appendPoint(const Block &block)
{
    size_t at = block.lines.size();
    while (at > 1 && trim(block.lines[at - 1].text).empty())
        --at;
    return at;
}

void IniFile::endLine(Line &line) const
{
    // Only the file's last line can lack a line end, and it gets one before anything follows
    // it; after a CR that ends its text only CRLF keeps the CR text when the file is read again.
    if (line.eol.empty())
        line.eol = !line.text.empty() && line.text.back() == '\r' ? "\r\n" : m_eol;
}

void IniFile::insertLine(Block &block, size_t at, std::string text)
{
    if (at > 0)
        endLine(block.lines[at - 1]);
    block.lines.insert(block.lines.begin() + std::ptrdiff_t(at), Line{std::move(text), m_eol});
}

IniFile::Block &IniFile::appendSection(std::string_view name)
{
    Block &last = m_blocks.back();
    if (!last.lines.empty()) {
        if (!trim(last.lines.back().text).empty())
            insertLine(last, last.lines.size(), "");
        endLine(last.lines.back());
    }
    Block added;
    added.lines.push_back(Line{std::string("[").append(name) + "]", m_eol});
    m_blocks.push_back(std::move(added));
    m_sections.try_emplace(std::string(name), m_blocks.size() - 1);
    return m_blocks.back();
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const
{
    const Block *block = findSection(section);
    if (!block)
        return std::nullopt;
    auto at = findKey(*block, key);
    if (!at)
        return std::nullopt;
    return unquote(keyLine(block->lines[*at].text)->value);
}

std::vector<std::string> IniFile::sectionNames() const
{
    std::vector<std::string> names;
    for (size_t b = 1; b < m_blocks.size(); ++b) {
        // An empty "[]" header still ends the section above it, but names nothing to list.
        const std::string_view name = *headerName(m_blocks[b].lines[0].text);
        if (!name.empty() && m_sections.find(name)->second == b)
            names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> IniFile::keyNames(std::string_view section) const
{
    std::vector<std::string> keys;
    const Block *block = findSection(section);
    if (!block)
        return keys;
    for (size_t i = 1; i < block->lines.size(); ++i)
        if (auto k = keyLine(block->lines[i].text); k && block->keys.find(k->key)->second == i)
            keys.emplace_back(k->key);
    return keys;
}

std::vector<std::string> IniFile::sectionLines(std::string_view section) const
{
    std::vector<std::string> lines;
    const Block *block = findSection(section);
    if (!block)
        return lines;
    for (size_t i = 1; i < block->lines.size(); ++i) {
        const std::string &text = block->lines[i].text;
        if (auto k = keyLine(text))
            lines.push_back(std::string(k->key) + "=" + std::string(k->value));
        else if (isBareLine(text))
            lines.emplace_back(trim(text));
    }
    return lines;
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    checkSectionName(section);
    checkKeyName(key);
    // Reading splits lines at LF only, so a CR inside a value is text (older files hold some).
    refuseLineBreaks("INI value", value, "\n");
    Block *block = findSection(section);
    if (!block)
        block = &appendSection(section);
    if (auto at = findKey(*block, key)) {
        Line &line = block->lines[*at];
        line.text = std::string(keyLine(line.text)->key) + "=" + storedForm(value);
        return;
    }
    const size_t at = appendPoint(*block);
    insertLine(*block, at, std::string(key) + "=" + storedForm(value));
    block->keys.try_emplace(std::string(key), at);
}

bool IniFile::deleteKey(std::string_view section, std::string_view key)
{
    Block *block = findSection(section);
    if (!block || !findKey(*block, key))
        return false;
    // One pass over the section: a file may hold thousands of copies of a key.
    std::vector<Line> &lines = block->lines;
    lines.erase(std::remove_if(lines.begin() + 1, lines.end(),
                               [&](const Line &line) {
                                   auto k = keyLine(line.text);
                                   return k && sameName(k->key, key);
                               }),
                lines.end());
    indexKeys(*block);
    return true;
}

bool IniFile::deleteSection(std::string_view section)
{
    // Every block of the name, header to the next header; the first block has no name.
    const size_t before = m_blocks.size();
    m_blocks.erase(std::remove_if(m_blocks.begin() + 1, m_blocks.end(),
                                  [&](const Block &block) {
                                      return sameName(*headerName(block.lines[0].text), section);
                                  }),
                   m_blocks.end());
    if (m_blocks.size() == before)
        return false;
    indexSections();
    return true;
}

} // namespace platform
