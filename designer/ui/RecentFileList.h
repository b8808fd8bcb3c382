// The designer's recent resource files: at most ten paths, newest first, kept in the settings
// as "file1" ... "file10" of section "FormEdit\Recent files".
#pragma once

#include <string>
#include <vector>

namespace designer::ui {

class DesignerShell;

class RecentFileList {
public:
    static constexpr size_t kSize = 10;

    void Read(DesignerShell &shell);
    void Write(DesignerShell &shell) const;
    // Puts a path first, taking out an older entry of it and the oldest beyond ten.
    void Add(const std::string &path);
    void Remove(const std::string &path);
    const std::vector<std::string> &files() const { return m_files; }

private:
    std::vector<std::string> m_files;
};

} // namespace designer::ui
