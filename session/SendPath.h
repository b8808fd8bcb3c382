// The one road of the terminal's bytes to the host: pacing, the queue of sends that arrive
// while a paced send runs, the socket and serial writes, and what a socket error leads to.
#pragma once

#include "session/CQWSWSock.h"

#include <cstdint>
#include <string>

namespace session {

// Bytes sent. A failed send gives 0 (its socket error is reported through HandleTcpError and
// left in the socket layer), a paced send cancelled early the bytes that went out before the
// last one (a cancel after the first byte gives 0).
long EmuSend(const uint8_t *bytes, size_t length, uint32_t flags, uint16_t pacing);
long ComSend(SOCKET s, const uint8_t *bytes, size_t length, uint32_t flags, uint16_t pacing);
// Bytes sent, or -1 for a closed socket, or -(socket error) for a failed send.
long SocketSend(SOCKET s, const uint8_t *bytes, size_t length, uint32_t flags, uint16_t pacing);
bool IsSocketWritable(SOCKET s);
size_t SerialSend(const uint8_t *bytes, size_t length, uint16_t pacing);
// Queues a copy; it goes out on the emulation connection in use when its turn comes.
bool QueuePendingSend(const uint8_t *bytes, size_t length, uint32_t flags, uint16_t pacing);
long SendNextPending();

int HandleTcpError(const std::string &context, bool bShow, int error);
int TraceWinsockError(const char *prefix);
int SafeRecv(SOCKET s, void *buffer, int length, int flags);

} // namespace session
