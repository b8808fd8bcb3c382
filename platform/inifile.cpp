// INI lines in memory: classification on demand, edits that touch only their own lines, and
// the atomic save.
#include "platform/inifile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_set>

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

std::string lowerName(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = lowerAscii(c);
    return out;
}

// Names in first-seen order, each once whatever the case of its ASCII letters.
class NameList {
public:
    void add(std::string_view name)
    {
        if (m_seen.insert(lowerName(name)).second)
            m_names.emplace_back(name);
    }
    std::vector<std::string> take() { return std::move(m_names); }

private:
    std::unordered_set<std::string> m_seen;
    std::vector<std::string> m_names;
};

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
        return "\"" + std::string(value) + "\"";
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
        ini.m_lines.push_back(std::move(line));
    }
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
    for (const Line &line : m_lines)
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

std::optional<IniFile::Span> IniFile::findSection(std::string_view name) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        auto h = headerName(m_lines[i].text);
        if (!h || !sameName(*h, name))
            continue;
        size_t end = i + 1;
        while (end < m_lines.size() && !headerName(m_lines[end].text))
            ++end;
        return Span{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> IniFile::findKey(const Span &span, std::string_view key) const
{
    for (size_t i = span.header + 1; i < span.end; ++i) {
        auto k = keyLine(m_lines[i].text);
        if (k && sameName(k->key, key))
            return i;
    }
    return std::nullopt;
}

size_t IniFile::appendPoint(const Span &span) const
{
    size_t at = span.end;
    while (at > span.header + 1 && trim(m_lines[at - 1].text).empty())
        --at;
    return at;
}

void IniFile::insertLine(size_t at, std::string text)
{
    // A last line without a line end gets one before anything follows it; after a CR that
    // ends its text only CRLF keeps the CR text when the file is read again.
    if (at > 0 && m_lines[at - 1].eol.empty()) {
        const std::string &before = m_lines[at - 1].text;
        m_lines[at - 1].eol = !before.empty() && before.back() == '\r' ? "\r\n" : m_eol;
    }
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(at), Line{std::move(text), m_eol});
}

IniFile::Span IniFile::appendSection(std::string_view name)
{
    if (!m_lines.empty() && !trim(m_lines.back().text).empty())
        insertLine(m_lines.size(), "");
    insertLine(m_lines.size(), "[" + std::string(name) + "]");
    return Span{m_lines.size() - 1, m_lines.size()};
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const
{
    auto span = findSection(section);
    if (!span)
        return std::nullopt;
    auto at = findKey(*span, key);
    if (!at)
        return std::nullopt;
    return unquote(keyLine(m_lines[*at].text)->value);
}

std::vector<std::string> IniFile::sectionNames() const
{
    NameList names;
    for (const Line &line : m_lines) {
        // An empty "[]" header still ends the section above it, but names nothing to list.
        auto h = headerName(line.text);
        if (h && !h->empty())
            names.add(*h);
    }
    return names.take();
}

std::vector<std::string> IniFile::keyNames(std::string_view section) const
{
    NameList keys;
    auto span = findSection(section);
    if (!span)
        return keys.take();
    for (size_t i = span->header + 1; i < span->end; ++i)
        if (auto k = keyLine(m_lines[i].text))
            keys.add(k->key);
    return keys.take();
}

std::vector<std::string> IniFile::sectionLines(std::string_view section) const
{
    std::vector<std::string> lines;
    auto span = findSection(section);
    if (!span)
        return lines;
    for (size_t i = span->header + 1; i < span->end; ++i) {
        if (auto k = keyLine(m_lines[i].text))
            lines.push_back(std::string(k->key) + "=" + std::string(k->value));
        else if (isBareLine(m_lines[i].text))
            lines.emplace_back(trim(m_lines[i].text));
    }
    return lines;
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    checkSectionName(section);
    checkKeyName(key);
    // Reading splits lines at LF only, so a CR inside a value is text (older files hold some).
    refuseLineBreaks("INI value", value, "\n");
    auto span = findSection(section);
    if (!span)
        span = appendSection(section);
    if (auto at = findKey(*span, key)) {
        std::string written(keyLine(m_lines[*at].text)->key);
        m_lines[*at].text = written + "=" + storedForm(value);
        return;
    }
    insertLine(appendPoint(*span), std::string(key) + "=" + storedForm(value));
}

bool IniFile::deleteKey(std::string_view section, std::string_view key)
{
    auto span = findSection(section);
    if (!span)
        return false;
    // One pass over the section: a file may hold thousands of copies of a key.
    const auto first = m_lines.begin() + std::ptrdiff_t(span->header + 1);
    const auto last = m_lines.begin() + std::ptrdiff_t(span->end);
    const auto kept = std::remove_if(first, last, [&](const Line &line) {
        auto k = keyLine(line.text);
        return k && sameName(k->key, key);
    });
    const bool deleted = kept != last;
    m_lines.erase(kept, last);
    return deleted;
}

bool IniFile::deleteSection(std::string_view section)
{
    // One pass: every line from a header of the name up to the next header goes.
    bool inside = false, deleted = false;
    std::erase_if(m_lines, [&](const Line &line) {
        if (auto h = headerName(line.text))
            inside = sameName(*h, section);
        deleted = deleted || inside;
        return inside;
    });
    return deleted;
}

void IniFile::replaceSection(std::string_view section, const std::vector<std::string> &lines)
{
    checkSectionName(section);
    for (const std::string &line : lines) {
        refuseLineBreaks("INI line", line);
        if (headerName(line))
            throw std::invalid_argument("INI line \"" + line + "\" would start a section of its own");
    }
    auto span = findSection(section);
    if (!span)
        span = appendSection(section);
    const auto first = m_lines.begin() + std::ptrdiff_t(span->header + 1);
    const auto last = m_lines.begin() + std::ptrdiff_t(span->end);
    const auto kept = std::remove_if(
        first, last, [](const Line &line) { return keyLine(line.text) || isBareLine(line.text); });
    span->end -= size_t(last - kept);
    m_lines.erase(kept, last);
    size_t at = appendPoint(*span);
    for (const std::string &line : lines)
        insertLine(at++, line);
}

} // namespace platform
