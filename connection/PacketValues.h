// The values of a connection profile that the session requests carry.
#pragma once

#include "session/PacketProfile.h"
#include "session/profile/CProfile.h"

namespace connection {

// The password travels plain with its blanks trimmed; the profile keeps it scrambled.
session::PacketProfile packetValues(const session::profile::CProfile &p);

} // namespace connection
