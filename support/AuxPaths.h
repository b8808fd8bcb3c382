// Path helpers of the support library: joining and normalising local paths, the mount that
// holds a path, creating missing folders, and telling host file names from local ones.
// Local paths on Linux use '/', which is the default separator of every helper here; callers
// pass another character (for example '/' or '\\' for host paths) where the path is not local.
#pragma once

#include "support/QscInetExport.h"

#include <string>
#include <string_view>

inline constexpr char kLocalPathSep = '/';

// True when the text is not empty and ends with the character.
QSC_INET_API bool LastIsBSlash(std::string_view text, char sep = kLocalPathSep);

// With add, appends the separator unless the path ends with it; without, removes one final
// separator. Returns the path.
QSC_INET_API std::string &EndingBSlash(std::string &path, bool add, char sep = kLocalPathSep);

// Joins folder and name with exactly one separator between them into out (which may be the
// folder itself) and returns out.
QSC_INET_API std::string &CompossePaths(std::string &out, std::string_view folder,
                                        std::string_view name);

// The mount point that holds the path (relative paths count from the current folder), with a
// final '/'; empty when the current folder cannot be read. Never changes the current folder.
QSC_INET_API std::string GetDrive(std::string_view path);

// Creates every missing folder of the path; the part after the last separator is a file name
// and is not created. A path without a separator creates nothing.
QSC_INET_API void ExpandPath(std::string_view path);

// A name with a folder part is returned unchanged; otherwise the program's folder and the name.
QSC_INET_API const std::string &FormFNameInAppPath(std::string_view name, std::string &out);

// A host-style file name: no backslash, not an absolute local path, and either no colon or
// exactly one character (the host drive letter, as in FILE.TXT:A) after the first colon.
QSC_INET_API bool IsORVEXPath(std::string_view name);

// True when the extension of the name's file part equals ext (with its dot), ignoring case;
// a host drive suffix such as ":B" is not part of the extension.
QSC_INET_API bool IsFileExt(std::string_view name, std::string_view ext);
QSC_INET_API bool IsJPG(std::string_view name);
QSC_INET_API bool IsBMP(std::string_view name);
