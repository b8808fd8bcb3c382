// The description of a profile's link that the progress box and the status line show while
// the link is set up or ended: what the link is (a modem call, a COM line or the network),
// where it goes, and in which words.
#pragma once

#include "session/profile/CProfile.h"

#include <cstdint>
#include <string>

namespace connection {

// Rebuilds the profile's five texts (m_ConnText) and returns the description in one line:
// a modem call as its entry's name and number (with the line's rate once it is known), a COM
// line as its port, the network as the server's address and port, the server's name beside it
// unless it is the address itself. out1 and out2, when given, receive the first two texts.
std::string GetConnectionText(session::profile::CProfile &p, std::string *out1 = nullptr, std::string *out2 = nullptr);

// The description again, its address text naming the address, port and transport a packet
// or the server search is about to use (when both are given), shown in the progress box.
void ShowConnectionStatus(session::profile::CProfile &p, const std::string &address, uint16_t port);

// The status line of a session being ended: text 62006 with the server and "IP address:port"
// (nothing on a serial link), then the seconds the wait has left (62003); the progress box
// shows the same seconds (62024).
void ShowConnectingStatus(const session::profile::CProfile &p, unsigned secondsLeft);

} // namespace connection
