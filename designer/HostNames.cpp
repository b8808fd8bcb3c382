// Checks of names that the host compiles or runs.
#include "designer/HostNames.h"

namespace designer {

namespace {

// Decides which texts may enter generated source and host commands. Two ASCII-only character tests
// feed the identifier check and the file-name check, and a file name must pass the second before
// it is built into a command; a refused name yields no command at all.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool IsHostIdentifier(std::string_view name)
{
    if (name.empty() || !(isLetter(name[0]) || name[0] == '_'))
        return false;
    for (char c : name)
        if (!(isLetter(c) || isDigit(c) || c == '_' || c == '.'))
            return false;
    return true;
}

bool IsHostFileName(std::string_view name)
{
    if (name.empty() || name[0] == '.' || name[0] == '-')
        return false;
    for (char c : name)
        if (!(isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '-'))
            return false;
    return true;
}

std::string_view BaseName(std::string_view path)
{
    // A path that ends in '/' gives an empty name, which IsHostFileName refuses.
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> FileListCommand(std::string_view hostName)
{
    if (!IsHostFileName(hostName))
        return std::nullopt;
    return "FileList " + std::string(hostName) + " ( NOTYPE ";
}

} // namespace designer
