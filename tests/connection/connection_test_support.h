// What the session cycle's tests share: a shell that answers the cycle's questions from a
// script and records them, a main frame that counts socket notices, and a fixture with a
// started socket layer, the cycle test host and a profile that points at it.
#pragma once

#include "CycleTestHost.h"

#include "session/crypt/CSimpleEncript.h"
#include "connection/ConnectionText.h"
#include "connection/CycleShell.h"
#include "connection/SessionCycle.h"
#include "session/profile/CProfile.h"

#include "platform/messagetarget.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cycletest {

// The main frame's socket notices. On the UDP service socket it reads the host's packets as
// the main frame does (only the server's count) and keeps the STOPs it took.
class FrameStandIn : public platform::MessageTarget {
public:
    FrameStandIn();
    int readEvents = 0;
    const session::profile::CProfile *profile = nullptr;
    std::vector<uint16_t> stopsTaken;

private:
    platform::LResult onReceiveChar(const platform::Message &m);
    static const platform::MessageHandler kHandlers[];
};

class TestCycleShell : public connection::CycleShell {
public:
    int ask(const connection::Question &q) override;
    void warnUpgrade(const connection::UpgradeWarning &w) override { warnings.push_back(w); }
    std::optional<int> askNumber(const std::string &caption, const std::string &prompt, const std::string &,
                                 int value) override
    {
        numberBoxes.push_back({caption, prompt, value});
        return typedNumber;
    }
    uint32_t options() const override { return optionWord; }
    uint32_t genFlags() const override { return generalFlags; }
    uint32_t linkBits() const override { return links; }
    platform::TargetId mainWindow() const override { return frame.id(); }
    uint16_t ndwmPort() const override { return qwindowsPort; }
    uint16_t classicPort() const override { return 3256; }
    std::string reconnectSetting() const override { return reconnect; }
    bool endsWithThisSession() const override { return endsWithSession; }
    unsigned CountServerSessions(const std::string &) const override { return localSessions; }
    std::vector<connection::LocalInterface> broadcastInterfaces() const override { return interfaces; }
    bool encryptionConfigured() const override { return encryption; }
    bool dwmSupport() const override { return dwmSupported; }
    uint16_t GetEncryptMode() const override { return encryptMode; }
    void SetEncryptMode(uint16_t mode) override { storedMode = mode; }
    std::unique_ptr<session::crypt::CSimpleEncript> NewEncryptObj(int socket) override;
    void changeState(bool connected) override { states.push_back(connected); }
    void ConfigureComPort(unsigned port) override { configuredPorts.push_back(port); }
    session::Clock &clock() override { return testClock ? *testClock : CycleShell::clock(); }
    uint16_t windowState() const override { return wndState; }
    void ResetWndState() override { wndState = 0, ++wndStateResets; }
    void EnableOtherInstances() override { ++otherInstancesEnabled; }
    bool hasQcomSession() const override { return qcom; }
    bool SendExit() override { return view && ++exitsTyped; }
    // A COM port that opens when serialPortOpens is set; what the cycle did with it is counted.
    bool CreateSerialLine(unsigned port) override
    {
        serialPortsOpened.push_back(port);
        serialLineOpen = serialPortOpens;
        return true;
    }
    bool IsSerialLineConnected() const override { return serialLineOpen; }
    // The open line: the host at the other end of its carrier, when the test gives one.
    session::SerialLine *serialLine() override { return serialLineOpen ? serialHost : nullptr; }
    bool StartSerialWatchThread() override { return serialLineOpen && ++serialReadersStarted; }
    // A modem call that connects when modemConnects is set, dialled from modemEntry.
    bool CreateModemLine(const session::profile::DialEntry *entry, bool redial, const std::string &phoneBook) override
    {
        modemCalls.push_back({entry ? entry->name : std::string(), redial, phoneBook});
        serialLineOpen = modemConnects;
        return modemConnects;
    }
    std::optional<serial::phonebook::CDialEntry> ModemDialEntry() const override { return modemEntry; }
    std::string ModemPhoneBook() const override { return modemBook; }
    void DeleteSerialLine() override { serialLineOpen = false; }
    // The hang-up boxes shown, and whether the line was still open when each came.
    void showHangUpBox(const std::string &text) override
    {
        hangUpBoxes.push_back({text, serialLineOpen});
        hangUpBoxOpen = true;
    }
    void closeHangUpBox() override { hangUpBoxOpen = false; }
    void beginServerSearch(const std::string &text) override { searchTexts.push_back(text), ++searchesOpen; }
    void endServerSearch() override { --searchesOpen; }
    void endHostSession() override { ++hostSessionsEnded; }
    void requestHostReport() override { ++hostReports; }
    bool PeekAndPump() override
    {
        const bool pumped = CycleShell::PeekAndPump();
        if (onPump)
            onPump();
        return pumped;
    }
    void showCountDown(const std::string &text) override
    {
        if (onCountDown)
            onCountDown(text);
        if (boxOpen)
            boxCountDowns.push_back(text);
    }
    // The progress boxes opened (their templates), the texts the open one shows and the
    // connection statuses of the packets.
    void openProgressBox(unsigned templateId, const std::array<std::string, 5> &texts) override
    {
        boxes.push_back(templateId);
        boxTexts = texts;
        boxOpen = true;
    }
    void showProgressTexts(const std::array<std::string, 5> &texts) override
    {
        if (boxOpen)
            boxTexts = texts;
    }
    void closeProgressBox() override { boxOpen = false; }
    // As the program does: the profile's description, with where the packet goes.
    void ShowConnectionStatus(const std::string &address, uint16_t port) override
    {
        if (statusProfile)
            connection::ShowConnectionStatus(*statusProfile, address, port);
    }
    session::profile::CProfile *statusProfile = nullptr;
    bool hasProgressBox() const override { return boxOpen; }
    void setStatusText(const std::string &text) override { statusTexts.push_back(text); }
    bool startCloseWait(uint32_t stepMs, uint8_t ticks) override
    {
        closeWaits.push_back({stepMs, ticks});
        return true;
    }

    // Answers by message number, in order; a question without one gets the stand-in's answer.
    std::map<int, std::deque<int>> answers;
    std::vector<connection::Question> asked;
    std::vector<connection::UpgradeWarning> warnings;
    // The number boxes shown (caption, prompt, the value offered) and what is typed into them.
    struct NumberBox {
        std::string caption, prompt;
        int value;
    };
    std::vector<NumberBox> numberBoxes;
    // The broadcast searches' texts, and how many have not ended.
    std::vector<std::string> searchTexts;
    int searchesOpen = 0;
    std::optional<int> typedNumber;
    // Runs on every question before it is answered.
    std::function<void(const connection::Question &)> onAsk;
    // Run at every message pump of a wait and at every count-down a packet shows.
    std::function<void()> onPump;
    std::function<void(const std::string &)> onCountDown;
    bool wasAsked(int message) const;

    uint32_t optionWord = 0, generalFlags = 0;
    uint32_t links = session::kLinkSerial | session::kLinkNetwork; // the application's link switches
    uint16_t qwindowsPort = 3299;
    std::string reconnect = "PROMPT";
    bool endsWithSession = false;
    unsigned localSessions = 0;
    // No broadcasts unless a test gives its own namespace's interfaces.
    std::vector<connection::LocalInterface> interfaces;
    // The COM ports whose settings the connect dialog's button asked for.
    std::vector<unsigned> configuredPorts;
    bool encryption = false;
    bool dwmSupported = false; // "DWM Support"
    uint16_t encryptMode = 0x8001; // the configured algorithm, bit 0x8000 "on"
    uint16_t storedMode = 0;       // what the cycle stored after a negotiation
    // Every new link object is made with these and then given to prepareLink (a test gives
    // its own key there).
    session::crypt::LinkKeySettings linkSettings;
    std::function<void(session::crypt::CSimpleEncript &)> prepareLink;
    std::vector<bool> states;
    int hostSessionsEnded = 0, hostReports = 0;
    session::Clock *testClock = nullptr;
    // The disconnect check's view of the application.
    uint16_t wndState = 0;
    bool qcom = false, view = true;
    bool serialPortOpens = true, serialLineOpen = false;
    std::vector<unsigned> serialPortsOpened;
    session::SerialLine *serialHost = nullptr;
    int serialReadersStarted = 0;
    struct ModemCall {
        std::string entry;
        bool redial;
        std::string book;
    };
    std::vector<ModemCall> modemCalls;
    bool modemConnects = true;
    std::optional<serial::phonebook::CDialEntry> modemEntry;
    std::string modemBook = "/books/QWS_Phones.dat";
    std::vector<std::pair<std::string, bool>> hangUpBoxes;
    bool hangUpBoxOpen = false;
    int wndStateResets = 0, otherInstancesEnabled = 0, exitsTyped = 0;
    std::vector<std::pair<uint32_t, uint8_t>> closeWaits; // step and count of each close wait
    std::vector<unsigned> boxes;
    std::array<std::string, 5> boxTexts;
    bool boxOpen = false;
    std::vector<std::string> boxCountDowns, statusTexts;
    FrameStandIn frame;
};

class CycleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the host (on its own port, which is also the Q-Windows port) and points the
    // profile at it.
    void startHost(sessiontest::CycleTestHost::Options options = {});
    // Reads the emulation connection until the text has arrived (real time, pumping), through
    // the link's decryption while it encrypts; a link that cannot decrypt ends the read with
    // its error in linkError.
    std::string readEmulation(const std::string &until, int ms = 3000);
    void sendEmulation(const std::string &text);
    // Waits for the host to close the emulation connection.
    bool waitForHostClose(int ms = 3000);
    void settle(int ms = 20);

    std::string linkError;
    TestCycleShell shell;
    std::unique_ptr<sessiontest::CycleTestHost> host;
    session::profile::CProfile profile;
    std::unique_ptr<connection::SessionCycle> cycle;
};

} // namespace cycletest
