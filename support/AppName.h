// The calling program's application name, which every operation of the library uses when its
// caller gives none: the name the program set on its Qt application object, else the file
// name of its executable.
#pragma once

#include "support/QscInetExport.h"

#include <string>
#include <string_view>

namespace support {

QSC_INET_API std::string callerAppName();
// The given name, or the caller's when it is empty.
QSC_INET_API std::string appNameOr(std::string_view given);

} // namespace support
