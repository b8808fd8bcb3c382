// The advanced values page: sessions per host, printer-off delay, the server ports, the
// default server, the service channel and its encrypted-link group, the reconnect mode, the
// keep-alive interval and the client identifier (editable only in the advanced features
// sheet). Nothing is stored unless the page is confirmed, and then only what changed.
#pragma once

#include "shell/CSettingsModel.h"
#include "app/settings/CPropertySheet.h"

#include <cstdint>
#include <string>

namespace app {
class COrvexwsAppCore;
}

namespace app::ui {

class CMiscAdvVal : public CPropertyPage {
public:
    CMiscAdvVal(unsigned templateId, bool serialEditable, COrvexwsAppCore &app);

    bool OnKillActive() override;
    void OnOK() override;

    // The identifier as the page shows it: "0x" and 12 lower-case hex digits.
    static std::string FormatClientSerial(const ClientSerial &serial);
    // A typed identifier: an optional "0x", padded on the left with "0" to 12 digits, read as
    // six hex pairs (a pair that is not hex gives its hex prefix). Returns the text to show.
    static std::string ParseClientSerial(std::string text, ClientSerial &out);

    // The service channel chosen now: 0 UDP, 1 TCP.
    int channelChoice() const;
    void chooseTcp();

    uint32_t m_nMaxSessions, m_nPrtOffDelay, m_nClassicPort, m_nNdwmPort, m_nKeepAliveMinutes;
    bool m_bDnsFindServer, m_bQWindowsPreferred;
    int m_nReconnect;     // 0 AUTO, 1 PROMPT, 2 SKIP
    int m_nDefaultServer; // 0 Hostgate, 1 Q-Windows
    int m_nChannel;       // 0 UDP, 1 TCP
    std::string m_strClientSerial;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange &dx) override;
    void OnCommand(int id) override;

private:
    void applyChannelRule(bool warn);
    void enable(std::initializer_list<int> controls, bool on);

    COrvexwsAppCore &m_app;
    const bool m_bSerialEditable;
    const uint32_t m_nLoadedKeepAliveMinutes;
    const bool m_bLoadedDns, m_bLoadedQWindowsPreferred;
    bool m_bWarnedEncryption = false;
};

} // namespace app::ui
