/*
 * Keeps the recent paths in one vector without duplicates and copies it from and to the shell's
 * settings. Add and Remove change the vector alone, so a change lasts only once Write is called,
 * and Read drops whatever the list held before.
 */
#include "designer/ui/RecentFileList.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "designer/ui/DesignerShell.h"

namespace designer::ui {

namespace {
constexpr std::string_view kSection = "FormEdit\\Recent files";
std::string key(size_t i) { return "file" + std::to_string(i + 1); }

// Continuation bytes (10xxxxxx) are skipped, so a two-byte letter counts as one character.
size_t characters(std::string_view utf8)
{
    return size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}
} // namespace

std::string RecentFileList::DisplayName(const std::string &path)
{
    const size_t nameStart = path.rfind('/');
    if (characters(path) <= kDisplayLength || nameStart == std::string::npos)
        return path;
    const std::string root = path.front() == '/' ? "/" : "";
    // Leading folders go one by one until the rest fits after the root and "...".
    for (size_t cut = path.find('/', root.size()); cut != std::string::npos && cut <= nameStart;
         cut = path.find('/', cut + 1)) {
        // The cut keeps its slash: "/home/user/projects/designer/main.rc" (36 characters) first
        // gives 35, then "/.../projects/designer/main.rc" with exactly 30.
        std::string shown = root + "..." + path.substr(cut);
        if (characters(shown) <= kDisplayLength)
            return shown;
    }
    return path.substr(nameStart + 1);
}

void RecentFileList::Read(DesignerShell &shell)
{
    m_files.clear();
    for (size_t i = 0; i < kSize; ++i)
        if (auto path = shell.ReadSetting(kSection, key(i)); path && !path->empty() &&
            std::find(m_files.begin(), m_files.end(), *path) == m_files.end())
            m_files.push_back(*path);
}

void RecentFileList::Write(DesignerShell &shell) const
{
    // All ten keys are written; the empty ones overwrite entries that have left the list, and Read
    // skips them.
    for (size_t i = 0; i < kSize; ++i)
        shell.WriteSetting(kSection, key(i), i < m_files.size() ? m_files[i] : std::string());
}

void RecentFileList::Add(const std::string &path)
{
    Remove(path);
    m_files.insert(m_files.begin(), path);
    if (m_files.size() > kSize)
        m_files.resize(kSize);
}

void RecentFileList::Remove(const std::string &path)
{
    m_files.erase(std::remove(m_files.begin(), m_files.end(), path), m_files.end());
}

} // namespace designer::ui
