// Names between the PC and the host. PC names are local paths in UTF-8 with '/' between
// folders; host names are in the PC's ANSI set (Windows-1252, as the file requests take them)
// with '/' between folders, '.' between the parts of a name and an optional drive suffix
// (":" and one letter). A target template may use "=" for a part: that part of the source.
#pragma once

#include <optional>
#include <string>

namespace transfer {

// How PC names are shortened for older hosts. Linux keeps no 8.3 names, so "the short name of
// a file" is always its own name; short-name mode only cuts the parts of names.
struct NameRules {
    bool shortNames = false;          // the host is older than 5.0 or lacks long names
    bool allowLongExtensions = false; // "Allow_ORVEX41_FILE_EXT": extensions are not cut to 3
    static NameRules forHost(bool oldHost, bool longNamesSupported, bool allowLongExtensions)
    {
        return {oldHost || !longNamesSupported, allowLongExtensions};
    }
};

// The host target name of a PC file under the host template; none when the name is refused
// (ValidateHostName) or the PC name has characters the host set cannot hold.
std::optional<std::string> WindowsToHostName(const std::string &localPath, const std::string &hostTemplate,
                                             const NameRules &rules);
// The PC target name of a host file under the PC template: the template's folder and the
// host name's parts (a library member lib.src.prog becomes prog.src).
std::string HostToWindowsName(const std::string &hostPath, const std::string &localTemplate, const NameRules &rules);
// A host name holding '=' or a drive suffix longer than one letter is refused; in short-name
// mode also an element with more than two '.' or a folder element with two.
bool ValidateHostName(const std::string &name, const NameRules &rules);
std::string HostNameRefusedText(const std::string &name);

// A PC name element a host name may become: not empty, ".", "..", and no control byte.
bool IsSafeLocalElement(const std::string &element);

// The letter before (before set) or after the first ':' in lower case, or 0 when none.
char GetDriveLetter(const std::string &path, bool before);
// Appends the PC folder's own name and "/" to a host text (a folder without a parent
// appends nothing).
void AppendParentFolderName(std::string &hostText, const std::string &localFolder);
// Appends the host folder's last name and "/" to a PC folder text; false (nothing appended)
// when the host folder has no usable last name ("", "." or "..").
bool AppendHostFolderAsWindowsFolder(std::string &localText, const std::string &hostFolder, const NameRules &rules);
// The host path without its drive suffix, and the suffix (":" and what follows, or "").
std::pair<std::string, std::string> SplitDriveSuffix(const std::string &hostPath);

} // namespace transfer
