// The frame's session over the session cycle: the connection profile, its cycle, the
// application's answers to the cycle (questions as program message boxes, option words, the
// main frame), and the road of host data from the emulation socket into the engine and view.
#pragma once

#include "app/base/FrameSession.h"

#include "transfer/CTransferFile.h"

#include <memory>
#include <optional>
#include <string>

namespace session::profile {
class CProfile;
}
namespace terminal {
class EmuClass;
class EmuView;
}
namespace terminal::ui {
class COrvexwsView;
}

namespace app::ui {

class CMainFrame;
class COrvexwsApp;

class CycleSession : public FrameSession {
public:
    // profileFile: a .QPF file (none: the profile's defaults).
    CycleSession(COrvexwsApp &app, CMainFrame &frame, terminal::EmuClass *engine, terminal::ui::COrvexwsView *view,
                 const std::string &profileFile);
    ~CycleSession() override;

    void StartUp() override;
    bool Connect() override;
    bool ConnectAgain() override;
    bool DoConnectDialog() override;
    bool FinishConnection() override;
    bool ModemConnect() override;
    bool SelectDialEntry() override;
    std::optional<session::profile::DialEntryChoice> PickDialEntry(const session::profile::DialEntry *entry,
                                                                   const std::string &phoneBook) override;
    serial::CSerial *SerialPort() override;
    serial::modem::CTapiConnection *ModemCall() override;
    int EmulationSocket() const override;
    size_t EmulationAvailable(bool &error) const override;
    long EmulationRecv(std::span<uint8_t> out) override;
    int ServiceSocket() const override;
    int UdpServiceSocket() const override;
    bool EmulationAllowsOutput() const override;
    void Emulate(std::span<const uint8_t> bytes) override;
    void ReceiveSerial(size_t count, const std::function<void(std::span<const uint8_t>)> &take) override;
    bool HasSerialLine() const override;
    std::optional<bool> HostServesListings() override;
    void HoldSerialReader(bool hold) override;
    void ResetSession() override;
    void SendKeepAliveReport() override;
    bool ReconnectAfterLoss() override;
    bool ModemLineEnded(const std::string &why) override;
    bool MayTransferFiles() const override { return MaySendFiles() || MayReceiveFiles(); }
    bool MaySendFiles() const override;
    bool MayReceiveFiles() const override;
    bool ModemConnectionLost(const std::string &cause) override;
    void FinishSession(unsigned code) override;
    bool IsDisconnecting() const override;
    void ShowCloseWait(unsigned secondsLeft) override;
    std::string ProfileFile() const override;
    unsigned OtherInstancesProfileUses() override;
    bool SaveProfileAs(const std::string &path) override;
    std::string HostName() const override;
    std::string LinkText() const override;
    std::string ConnectionText() override;
    std::string QcomModeText() const override;
    std::string QcomPermissionsText() const override;
    uint16_t LastPort() const override;
    int InstanceNumber() const override;
    bool ReportUnsupportedFeatures() override;
    std::string HostAddress() const override;
    uint16_t Port() const override;
    unsigned SessionNumber() const override;
    uint16_t HostProcess() const override;
    unsigned ServerVersion() const override;
    bool IsChanged() const override;
    void MarkChanged() override;
    std::string HostLogin() const override;
    std::string HostProgram() const override;
    uint8_t ServerKind() const override;
    uint8_t ConnectionMode() const override;
    uint16_t DwmPort() const override;
    void SessionConnected() override;
    bool EndsTheRun() override;
    uint16_t ComPort() const override;
    std::optional<session::PacketProfile> PacketValues() const override;
    bool EditDisplay(const session::profile::EditDialog<session::profile::DisplayValues> &dialog) override;
    bool EditPreferences(const session::profile::EditDialog<session::profile::PreferenceValues> &dialog) override;
    session::profile::CProfile *Profile() override;

    std::optional<transfer::FtxLink> FtxLinkValues() const override;
    // The file's bytes may stream raw on the TCP service connection: a network session whose
    // packets go over TCP (not in server mode) with the TCP service setting on, "OldFtx" off
    // and a host that has the new file transfer.
    bool IsTcpFilePathUsable() const;

    // Read notifications of the emulation socket again (the application's idle pass).
    void RearmEmulationSocket();

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

} // namespace app::ui
