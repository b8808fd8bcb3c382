// Connection texts with the program's default port (the parser itself is the session cycle's,
// TypedHost.h, so that the connect dialog reads them the same way).
#pragma once

#include "connection/TypedHost.h"

namespace app::ui {

using connection::CHostTarget;
using connection::HostNameResolver;
using connection::kNoAddress;
using connection::ParseHostSpec;
using connection::ParseIPAddress;

// The parse with the program's default port: the connected session's port, else the
// configured default server's port; host names are resolved with the count-down dialog.
bool ParseHostSpec(std::string_view text, CHostTarget &out, bool resolve);

} // namespace app::ui
