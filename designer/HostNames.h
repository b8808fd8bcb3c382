// What may go from the designer into host source and host commands: identifiers of the
// generated program and file names of the host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace designer {

// [A-Za-z_][A-Za-z0-9_.]*: an item, variable or handler name the host compiles.
bool IsHostIdentifier(std::string_view name);

// A host file name: letters, digits and "._-", not empty, not starting with '.' or '-'.
bool IsHostFileName(std::string_view name);

// The name after the last '/'.
std::string_view BaseName(std::string_view path);

// The host command that asks whether a file exists: "FileList ", the name and " ( NOTYPE ";
// nothing when the name is not a host file name.
std::optional<std::string> FileListCommand(std::string_view hostName);

} // namespace designer
