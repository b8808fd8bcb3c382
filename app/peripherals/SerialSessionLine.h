// The session's COM port in the program: the serial line on the program's own settings, its
// reports as program message boxes, the receive buffer its reader fills, and the send path's
// view of it.
#pragma once

#include "app/peripherals/SerialPacketCarrier.h"
#include "serial/CSerial.h"
#include "serial/modem/CTapiConnection.h"
#include "session/SessionShell.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace app {
class CSettingsStore;
}
class QWidget;

namespace app::ui {

// A settings location over the program's settings store (its registry, file name empty).
class StoreSettingsLocation final : public serial::SettingsLocation {
public:
    explicit StoreSettingsLocation(CSettingsStore &store) : m_store(store) {}
    std::string read(std::string_view section, std::string_view key) override;
    void write(std::string_view section, std::string_view key, std::string_view value) override;

private:
    CSettingsStore &m_store;
};

// The settings of a COM port no line has open, edited through the port settings dialog and
// stored for the next opening.
void EditPortSettings(CSettingsStore &store, unsigned port);
// The user's list of modems, edited in the modem list dialog and stored on OK.
void EditModemList(CSettingsStore &store, QWidget *parent);
// The COM ports a server list offers, 1 up to "Serial COMs To Explore" of the machine-wide
// "General Cfg": probed (a port seen for the first time under a notice, a slow one disabled),
// `ownPort` counting as usable (the session has it open), a disabled one listed unusable, any
// other that cannot be opened left out.
std::vector<std::pair<unsigned, bool>> OfferedComPorts(CSettingsStore &store, unsigned ownPort);
// COM port n is probed again when the ports are next offered.
void ResetComPort(CSettingsStore &store, unsigned port);

class SerialSessionLine final : public serial::LineHost, public session::SerialLine {
public:
    // Opens COM port `port` with the stored settings and no settings dialog; check
    // line().IsConnected(). The packets of the session travel in `view`'s frames.
    SerialSessionLine(CSettingsStore &store, platform::TargetId frame, unsigned port, terminal::ui::COrvexwsView *view);
    // The line of a connected modem call; the line keeps the call to hang it up at its end.
    SerialSessionLine(CSettingsStore &store, platform::TargetId frame, std::unique_ptr<serial::modem::CTapiConnection> call,
                      terminal::ui::COrvexwsView *view);
    ~SerialSessionLine() override;

    // The modem call of the line; null on a COM port.
    serial::modem::CTapiConnection *call() const { return m_call.get(); }

    serial::CSerial &line() { return *m_line; }
    // The bytes of the last WM_COMMNOTIFY.
    std::span<const uint8_t> received(size_t count) const { return std::span(m_buffer).first(std::min(count, m_buffer.size())); }

    // serial::LineHost
    void showError(const std::string &report) override;
    bool runSettingsDialog(unsigned port, serial::DCB &dcb, bool &disabled, std::string &device) override;
    serial::SettingsLocation &appSettings() override { return m_settings; }
    platform::TargetId mainWindow() const override { return m_frame; }
    std::span<uint8_t> receiveBuffer() override { return m_buffer; }

    // session::SerialLine
    bool IsConnected() const override { return m_line->IsConnected() && (!m_call || m_call->IsConnected()); }
    size_t WriteComChar(const uint8_t *bytes, size_t length) override { return m_line->WriteComChar(bytes, length); }
    // A COM port keeps its one handle: there is nothing to take again.
    bool ReassignComHandle(bool) override { return m_line->IsConnected(); }
    bool hasPendingAnswer() override;
    void markSendTime() override;
    int flowControl() override { return m_line->GetFlowControl(); }
    session::PacketCarrier *carrier() override { return m_carrier.viewExists() ? &m_carrier : nullptr; }
    void charsReceived() { m_carrier.MarkCharReceived(); }

private:
    StoreSettingsLocation m_settings;
    platform::TargetId m_frame;
    std::array<uint8_t, serial::kReceiveBufferSize> m_buffer{};
    SerialPacketCarrier m_carrier;
    std::unique_ptr<serial::modem::CTapiConnection> m_call;
    std::unique_ptr<serial::CSerial> m_line;
};

} // namespace app::ui
