// Resolves a local file name that a host program sent (a picture to show or print) to a full
// path, and says why when it is missing or was given relative to the current folder.
#pragma once

#include "support/QscInetExport.h"

#include <string>
#include <string_view>

// The full path of an existing, non-empty file into out (empty when there is none). A bare
// name is also looked for in the program's folder. message (may be null) receives the warning
// about a relative name, or the error about a missing file.
QSC_INET_API const std::string &FormWindowsLocalFName(std::string_view name, std::string &out,
                                                      std::string *message = nullptr);
