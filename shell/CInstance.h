// One running instance as the shared instance block lists it. Windows are named across
// instances by the process id of their instance, as the support library's running list does.
#pragma once

#include <cstdint>
#include <string>

namespace app {

struct CInstance {
    uint32_t m_hWnd = 0;        // the instance's main window; the key of the entry
    std::string m_strProfile;   // profile file name
    std::string m_strServer;    // host server name (profile key "SERVER")
    std::string m_strKeyboard;  // keyboard code of the PC, upper case
    std::string m_strAddress;   // server address (profile key "IPADDRESS")
    uint16_t m_wPort = 0;       // server port (profile key "IPPORT")
    uint8_t m_nColorSlot = 0;   // colour slot 0-15
    uint32_t m_bConnected = 0;  // nonzero while the instance has a session with the server
    uint16_t m_wInstance = 0;   // slot in the instance table, the window-instance number of the host
    uint16_t m_wHostPid = 0;    // process of the instance's session program on the host
    uint16_t m_wTsClient = 0;   // the instance's terminal-session client id

    bool operator==(const CInstance &) const = default;
};

} // namespace app
