// The values of the connection profile that the requests read: where the server is, how to
// reach it, and what the session tells the host about itself. The session's profile fills
// one and hands it to each request.
#pragma once

#include <cstdint>
#include <string>

namespace session {

struct PacketProfile {
    // Where and how.
    std::string addressText;  // the current address text (dotted address)
    std::string serverName;
    uint16_t port = 0;        // the current port
    uint16_t lastUsedPort = 0; // the port of the connected session
    bool useTcp = false;
    int timeOut = 32;         // seconds; 16: the try table applies
    bool hostgateMode = false;
    // A request the host leaves unanswered asks the user whether to try again; without, it
    // fails (for exchanges nobody may be there to answer for, while their caller waits).
    bool askUser = true;

    // The session.
    uint16_t process = 0;     // m_process
    uint16_t instance = 0;    // m_instance
    uint16_t oldInstance = 0; // m_oldinstance
    uint32_t ipOwn = 0;       // m_IPOwn
    std::string clientName;   // the host entry's name stored when the service socket was bound

    // What START tells the host.
    uint16_t terminalClass = 0;
    uint8_t rows = 24, cols = 80;
    std::string account;
    std::string password;     // plain, blanks trimmed
    uint16_t printerClass = 0;
    std::string keyboardCode;
    uint8_t printerNumber = 0, pageLength = 0, lineLength = 0;
    uint8_t connectionMode = 2; // 2: no remote-GUI channel
    uint8_t lights = 0;         // Caps 0x40, Num 0x20, Scroll 0x10
};

} // namespace session
