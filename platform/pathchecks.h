// The checks made on a local path that outside words choose (a host, a settings file, a
// document): where it really leads, whether that lies inside the folder meant for it, and
// whether the file is a document a viewer shows. Every such place uses these.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The path made absolute (a relative one against base, or the current folder when base is
// empty) with "." and ".." taken out and the links of its existing part resolved; empty when
// that fails.
std::filesystem::path ResolvedPath(const std::filesystem::path &path, const std::filesystem::path &base = {});

// True when the path, resolved, lies below the resolved folder (never the folder itself).
bool IsInsideFolder(const std::filesystem::path &path, const std::filesystem::path &folder);

// A regular file, itself no link, that lies inside the folder (as IsInsideFolder).
bool IsPlainFileInside(const std::filesystem::path &file, const std::filesystem::path &folder);

// A regular file this user may execute (links followed).
bool IsProgramFile(const std::filesystem::path &file);

// True only for a plain file, not executable, of a kind a viewer shows (pictures, PDF, plain
// text, office documents of the forms without macros; by its extension in any case) whose
// content is what its name says: a text holds no NUL, interpreter line or desktop entry, a
// picture or PDF starts with its own signature, an office file names no macro part. Anything
// else (pages, archives, scripts, a name that ends in a dot) is no document to open.
bool DesktopViewerShows(const std::filesystem::path &file);
// Whether the name alone is of a kind DesktopViewerShows may take (its content unread).
bool DesktopViewerName(const std::filesystem::path &file);

// Creates the file for writing, never over an existing file and never through a link (mode
// 0600). The descriptor, or -1 with errno set.
int CreateNewFile(const std::filesystem::path &file);

// The words of a parameter text: blanks separate them, double quotes group (and go).
std::vector<std::string> SplitWords(std::string_view text);

} // namespace platform
