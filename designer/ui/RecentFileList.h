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
    // The most characters the menu gives one path.
    static constexpr size_t kDisplayLength = 30;

    // A path as the menu shows it: whole when it is short enough, else its root, "..." and as
    // many of its last parts as fit, and at least the file's name.
    static std::string DisplayName(const std::string &path);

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
