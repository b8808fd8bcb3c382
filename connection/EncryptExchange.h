// The ENCRYPT exchange on the TCP service connection: the negotiation's requests go out as
// packets, its questions go to the user, and its outcome says whether the link encrypts.
#pragma once

#include "session/PacketProfile.h"

#include <cstdint>

namespace connection {

enum class EncryptOutcome { Encrypting, Unencrypted, Failed, Cancelled };

// Runs the negotiation for the algorithm word on the service connection's link object;
// agreed receives the agreed word. An encrypting outcome makes every later TCP service
// connection negotiate the agreed algorithm as soon as it opens; any other outcome stops that.
EncryptOutcome RunEncryptExchange(const session::PacketProfile &values, uint16_t mode, uint16_t &agreed);

} // namespace connection
