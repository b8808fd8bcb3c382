// The designer's symbol labels: names for the numeric ids of forms and controls, read from and
// written to a symbol file of "#define NAME VALUE" lines. One object for the whole designer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace designer {

struct SymbolLabel {
    std::string name;
    int32_t id = 0;
    int32_t filePos = -1;     // offset of the '#' of its definition, -1 when not from the file
    int32_t valueOffset = 0;  // from that '#' to the value
};

enum class LabelResult { Added, SameId, SameName, EmptyName };

struct SymbolFileResult {
    bool ok = false;          // false: the file could not be opened or read
    bool opened = false;
    int duplicates = 0;       // definitions left out for a name or id already taken
    std::string error;
};

class SymbolLabels {
public:
    // Adds a label; one with the same id or name makes it a duplicate and nothing is added.
    LabelResult AddLabel(std::string_view name, int32_t id, int32_t filePos = -1, int32_t valueOffset = 0);

    const SymbolLabel *FindLabelById(int32_t id) const;
    void ClearLabels();

    // Reads a symbol file into the labels; a path without a folder is taken from the folder of
    // the open resource file. The labels are replaced only once the file opens; a file that
    // cannot be opened leaves them as they were.
    SymbolFileResult ReadSymbolFile(const std::string &path, const std::string &resourceFile = {});
    SymbolFileResult ReadSymbolText(std::string_view text);
    // Writes the labels as definition lines that ReadSymbolFile reads back.
    std::string SymbolFileText() const;
    bool WriteSymbolFile(const std::string &path, std::string &error);

    const std::vector<SymbolLabel> &labels() const { return m_labels; }
    const std::string &path() const { return m_path; }
    bool modified = false;

private:
    void Insert(SymbolLabel label);
    std::vector<SymbolLabel> m_labels;
    std::string m_path;
};

} // namespace designer
