// The session's sockets: the UDP service socket with the choice of the work station's own
// address, the listening emulation socket in the port range 3001-3255, the wait for the host's
// connection that lets only the expected server in, and the quiet close of all of them.
#pragma once

#include "session/profile/CProfile.h"

#include "platform/message.h"

#include <cstdint>

namespace connection {

// The emulation socket's notification to the main frame.
inline constexpr platform::MessageId WM_RECEIVECHAR = platform::WM_USER + 2592;

inline constexpr uint16_t kFirstListenPort = 3001, kLastListenPort = 3255;
inline constexpr int kListenBacklog = 5;

// The service socket of a network attempt and the application's own address: the first local
// address on the server's classful network, else the first one.
bool SetServiceSocket(session::profile::CProfile &p);

// The listening emulation socket, bound to the own address (any address with bAnyPort, or when
// the whole range is taken on the own address).
bool Prep_TCP_Socket(session::profile::CProfile &p, int &error, int &socket, uint16_t &port, bool bFixedIP, bool bAnyPort);
bool DoBind(int &error, int socket, uint32_t address, uint16_t &port);

// Waits the profile's time-out for the host's connection. Only the profile's server gets in,
// and when the START answer named that same server with a port, only from that port; other
// peers are closed and the wait goes on. On success socket is the connection and port the
// peer's port; the listening socket is closed on every exit.
bool DoTCPAccept(session::profile::CProfile &p, int &error, int &socket, uint32_t expectedAddress, uint16_t &port,
                 bool bShowCountdown);

// Stops a socket's notifications, drops those of that message already queued for the main
// frame, and closes it.
void CloseSocketQuietly(int socket, platform::MessageId message = WM_RECEIVECHAR);
// Closes the emulation, remote-GUI and service sockets of the application and sets them to -1.
void CloseSessionSockets();

} // namespace connection
