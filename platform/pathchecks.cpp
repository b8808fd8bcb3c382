// Checks on outside-chosen local paths; see pathchecks.h.
#include "platform/pathchecks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Extensions the desktop (xdg-open and the handlers it picks) starts rather than shows.
constexpr std::array kRunnableExtensions = {
    ".desktop", ".sh",  ".bash", ".zsh", ".csh",      ".ksh", ".fish",  ".py", ".pl",  ".rb",     ".php",
    ".jar",     ".jnlp", ".appimage", ".run", ".bin", ".exe", ".com",   ".bat", ".cmd", ".msi", ".lnk",
    ".deb",     ".rpm",  ".flatpakref", ".flatpakrepo", ".snap", ".x86_64", ".kwinscript", ".command"};

// First bytes of what runs whatever its name: a script with its interpreter, an ELF program,
// a desktop entry.
bool startsLikeProgram(const fs::path &file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    char head[32] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    const std::string_view text(head, got > 0 ? size_t(got) : 0);
    return text.starts_with("#!") || text.starts_with("\x7f" "ELF") || text.find("[Desktop Entry]") != text.npos;
}

std::string lowered(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

fs::path ResolvedPath(const fs::path &path, const fs::path &base)
{
    if (path.empty())
        return {};
    std::error_code ec;
    fs::path absolute = path;
    if (absolute.is_relative())
        absolute = (base.empty() ? fs::current_path(ec) : ResolvedPath(base)) / path;
    if (ec || absolute.is_relative())
        return {};
    fs::path out = fs::weakly_canonical(absolute, ec);
    return ec ? fs::path() : out;
}

bool IsInsideFolder(const fs::path &path, const fs::path &folder)
{
    const fs::path f = ResolvedPath(path), d = ResolvedPath(folder);
    if (f.empty() || d.empty())
        return false;
    const auto [end, rest] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    // A folder path that ends in a separator has an empty last element.
    return (end == d.end() || (std::next(end) == d.end() && end->empty())) && rest != f.end() && !rest->empty();
}

bool IsPlainFileInside(const fs::path &file, const fs::path &folder)
{
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IsInsideFolder(file, folder);
}

bool IsProgramFile(const fs::path &file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

bool DesktopWouldRun(const fs::path &file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return true;
    const std::string name = lowered(file.filename().string());
    if (std::ranges::any_of(kRunnableExtensions, [&name](std::string_view e) { return name.ends_with(e); }))
        return true;
    return startsLikeProgram(file);
}

int CreateNewFile(const fs::path &file)
{
    return ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::vector<std::string> SplitWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string current;
    bool quoted = false, inWord = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord)
                words.push_back(std::exchange(current, {}));
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(current);
    return words;
}

} // namespace platform
