// The values of a connection profile that the session requests carry.
#pragma once

#include "session/PacketProfile.h"
#include "session/profile/CProfile.h"

namespace session::cycle {

// The password travels plain with its blanks trimmed; the profile keeps it scrambled.
PacketProfile packetValues(const profile::CProfile &p);

} // namespace session::cycle
