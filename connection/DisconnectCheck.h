// Whether the user may end the host session now (the host program, its logon state, a QCOM
// session and "Safe Disconnection" decide), and the wait for the automatic exit after the
// program typed EXIT to the host's CSI.
#pragma once

#include "session/profile/CProfile.h"

#include <string_view>

namespace connection {

// The host shows its logon: no program, or "NETLOGON", "LOGON" or "LOGOFF" (any case).
bool IsHostAtLogon(std::string_view hostProgram);

// True when the disconnect may go on; a refusal has told the user why. An allowed disconnect
// gives the other instances their windows back and clears the host's window state.
bool ConfirmDisconnect(session::profile::CProfile &p);

// True while the automatic exit after EXIT to the host is awaited (16 s from the EXIT).
bool ExitOnTimeout(session::profile::CProfile &p);

} // namespace connection
