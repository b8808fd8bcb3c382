// Connection texts with the program's default port (the parser itself is the session cycle's,
// TypedHost.h, so that the connect dialog reads them the same way).
#pragma once

#include "session/cycle/TypedHost.h"

namespace app::ui {

using session::cycle::CHostTarget;
using session::cycle::HostNameResolver;
using session::cycle::kNoAddress;
using session::cycle::ParseHostSpec;
using session::cycle::ParseIPAddress;

// The parse with the program's default port: the connected session's port, else the
// configured default server's port; host names are resolved with the count-down dialog.
bool ParseHostSpec(std::string_view text, CHostTarget &out, bool resolve);

} // namespace app::ui
