// One private INI file in memory, read and changed with the rules of the Windows profile
// functions that the profile and settings files were first written with. Every line is kept as
// it was read (comments, blank lines, odd lines, CRLF or LF ends), so a rewrite changes only the
// lines that were changed.
#pragma once

#include "platform/atomicfile.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// A file that could not be read or saved; the text names the file and the cause.
class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reading rules. A section starts at a line "[name]" (blanks around the name ignored) and runs
// to the next one. A line whose first non-blank is ';' is a comment. In a line "key = value" the
// key and the value lose their surrounding blanks, and the value one pair of matching quotes
// (' or ") around it. Section and key names match whatever the case of their ASCII letters.
// The first of two sections or keys of one name is the one that counts; a line without '=' in
// a section is kept and listed by sectionLines() but is no key. Lines above the first section
// belong to none.
class IniFile {
public:
    IniFile() = default;
    static IniFile parse(std::string_view text);
    // A missing file reads as an empty one.
    static IniFile load(const std::filesystem::path &file);

    // Replaces the file whole (platform/atomicfile): an existing file keeps its mode unless
    // OwnerOnly is asked (a file that holds a password is the owner's alone).
    void save(const std::filesystem::path &file, SavedMode mode = SavedMode::KeepMode) const;
    std::string text() const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // Each name once, in file order, spelled as first written.
    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(std::string_view section) const;
    // The section's lines as "key=value" with the value as written (quotes kept) and the lines
    // without '=' as they stand; comments and blank lines left out. Empty when missing.
    std::vector<std::string> sectionLines(std::string_view section) const;

    // Names and values that would break the file's layout (line ends, a LF in a value; '=' in a
    // key; ']' in a section name; empty names; names with blanks at an end, which reading would
    // never find again; lines of a section that would be a header) are refused with
    // std::invalid_argument. A CR inside a value is text, as reading takes it.
    // Replaces the first key of the name in place, keeping its spelling, or adds the key after
    // the section's last line, or the section at the end of the file. A value that reading would
    // change (blanks at its ends, quotes around it) is written in quotes, so it reads back whole.
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    // Every key of the name in the section; false when there was none.
    bool deleteKey(std::string_view section, std::string_view key);
    // Every section of the name, header to the next header; false when there was none.
    bool deleteSection(std::string_view section);

private:
    struct Line {
        std::string text;
        std::string eol;  // "\r\n", "\n", or empty for a last line without one
    };
    // Names compared without regard to the case of ASCII letters, looked up by string_view.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const;
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using NameIndex = std::unordered_map<std::string, size_t, NameHash, NameEqual>;
    // A header line and the lines up to the next header. The file's first block holds the
    // lines above the first header and has no header of its own.
    struct Block {
        std::vector<Line> lines;
        NameIndex keys;  // the line of each key's first appearance (headed blocks only)
    };

    // The first block of the name, or null.
    Block *findSection(std::string_view name);
    const Block *findSection(std::string_view name) const;
    std::optional<size_t> findKey(const Block &block, std::string_view key) const;
    // Where a new line of the section goes: after its last line that is not blank, so the
    // lines it moves down are blank and no key changes its place.
    static size_t appendPoint(const Block &block);
    void endLine(Line &line) const;
    void insertLine(Block &block, size_t at, std::string text);
    Block &appendSection(std::string_view name);
    static void indexKeys(Block &block);
    void indexSections();

    std::vector<Block> m_blocks = std::vector<Block>(1);
    NameIndex m_sections;  // the first block of each section name
    // The line end of new lines: that of the file's first line, CRLF for a new file as
    // Windows writes them.
    std::string m_eol = "\r\n";
};

} // namespace platform
