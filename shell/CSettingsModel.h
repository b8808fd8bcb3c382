// The application-wide settings, section by section, with their stored forms and defaults,
// and the operations that load and save them as a whole: "Frame Info", "Ftx" and the
// transfer protocol's section, "General Cfg", "IP Ports", "MultiMedia Preferences", the
// debug and compatibility keys behind the option words, and the machine-wide client id.
#pragma once

#include "shell/COptionWords.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app {

class CCommandLine;
class CDebug;
class CSettingsStore;
class CInstanceBlock;

using ClientSerial = std::array<uint8_t, 6>;

// What the settings reach of other parts of the program; each has a quiet default.
struct SettingsHooks {
    // The main frame's session profile reads and writes its five sections of a file.
    std::function<void(const std::string &file)> loadSessionProfile;
    std::function<void(const std::string &file)> saveSessionProfile;
    std::function<bool()> sessionProfileHasFile;
    std::function<std::string()> sessionProfileFile;
    // Printer settings and the frame placement.
    std::function<void(const std::string &file)> loadPrinterSettings;
    std::function<void(const std::string &file, bool withExtras)> savePrinterSettings;
    std::function<void(const std::string &file)> saveFramePlacement;
    // The screen and the work area in pixels, when known.
    std::function<std::optional<std::pair<int, int>>()> screenSize;
    std::function<std::optional<std::pair<int, int>>()> workArea;
    // The identifier of this machine (the first network adapter's).
    std::function<ClientSerial()> makeClientSerial;
    // The default of "Allow QCOM".
    std::function<bool()> allowQcomByDefault;
    // Called before the settings change the process's environment: what reads it on other
    // threads is done first.
    std::function<void()> beforeEnvironmentChange;
};

class CSettingsModel {
public:
    static constexpr uint16_t kAskOnExit = 210, kAlwaysSave = 211, kDoNotSave = 212;

    CSettingsModel(CSettingsStore &store, COptionWords &options, CCommandLine *commandLine, CDebug *debug);

    void SetDefaults();
    void LoadAllSettings();
    void SaveSettings(bool withPrinterExtras, bool asked);

    void LoadGeneralSettings(const std::string &file);
    void SaveGeneralSettings(const std::string &file, bool asked);
    void LoadFtx(const std::string &file);
    void SaveFtx(const std::string &file);
    // The transfer choices, now, where the settings go: the next window and the next run
    // start from them.
    void SaveFtxNow();
    void LoadFullScreen(const std::string &file);
    void SaveFullScreen(const std::string &file);
    void LoadGeneralCfg(const std::string &file);
    void SaveGeneralCfg(const std::string &file);
    // "General Cfg" of a profile file, when the file holds that section: a profile without it
    // keeps the configuration (the link's encryption above all) that is in force.
    void LoadGeneralCfgOfFile(const std::string &file);
    // The current profile file's (GetProfileFile) "General Cfg" and the profile's own sections.
    void LoadGeneralCfgFromProfileFile();
    void LoadProfileSectionsFromProfileFile();
    void LoadIPPorts(const std::string &file);
    void SaveIPPorts(const std::string &file);
    void LoadMultiMedia(const std::string &file);
    void SaveMultiMedia(const std::string &file);
    void LoadDebugSettings();
    void SaveDebugSettings();
    // One feature switch of "Frame Info" (a bit of kExtOptionKeys), now: a choice the user
    // was told is kept holds even when the program does not end normally.
    void SaveExtOptionNow(uint32_t bit);

    void GetClientSerial(ClientSerial &out) const { out = m_ClientSerial; }
    void SetClientSerial(const ClientSerial &in);
    void LoadClientSerial(ClientSerial &buf);
    void SaveClientSerial(const ClientSerial &buf);
    void ResetClientSerial();

    void SetMciBadIntervalWarning(bool on, bool store);
    void SetQWindowsPreferred(bool on, bool store);
    void SetDnsFindServer(bool on) { m_options.SetExtOption(ext::kDnsFindServer, on); }

    SettingsHooks hooks;
    bool m_bInitOK = true;

    // "Frame Info".
    bool m_bHideMenu = false, m_bToolBar = true, m_bStatusBar = true, m_bViewFrame = true;
    uint16_t m_wSaveOnExit = kAskOnExit;
    bool m_bMessages = true, m_bMouse = true, m_bDwmSupport = false;
    uint16_t m_wPrtOffDelay = 5;
    uint8_t m_byMaxSessions = 8;
    uint16_t m_wDefSlavePrinter = 1;
    std::string m_strHtmlBrowser = "PAGEVIEW";
    uint8_t m_byReconnect = 0;  // 1 ask, 2 never, other: reconnect without asking
    // The "Reconnect" setting's word for m_byReconnect.
    const char *ReconnectText() const { return m_byReconnect == 1 ? "PROMPT" : m_byReconnect == 2 ? "SKIP" : "AUTO"; }
    bool m_bBinaryPrtDriver = true;
    bool m_bFullScreen = false, m_bViewFull = false; // "Full Screen", "ViewFull"
    uint16_t m_wCols = 80, m_wRows = 25;
    bool m_bFullScrHideMenu = true, m_bFullScrToolBar = false, m_bFullScrStatusBar = false,
         m_bFullScrViewFrame = false;
    int m_nFullScrButtonX = 0, m_nFullScrButtonY = 0;
    // "Ftx" and the protocol section.
    struct Ftx {
        std::string dosMask, orvexMask, dosWd, orvexWd, windowsDomain, windowsServer, server, ip, account;
        uint16_t ipPort = 0, com = 0;
        uint8_t translation = 0;  // 0 none, 1 DOS(OEM), 2 WIN(ANSI)
        bool windowsAllCaps = true, orvexAllCaps = true, showHidden = false;
        uint8_t targetOpt = 128;  // 1 replace, 2 skip, 128 query
        std::string ftxCmd = "ZMODEM", protocolCmd = "ZMODEM", sendCmd = "ZSEND", recCmd = "ZREC";
        uint32_t zmDelay = 0;
        // The protocol the serial line's own transfers start from ("ZMprotocol", 0-6).
        int zmProtocol = 6;
    } m_ftx;
    // "General Cfg".
    uint32_t m_wCharPacing = 5;
    std::string m_strServiceChannel = "UDP_2000";
    std::string m_strEncriptationKey;
    bool m_bEncryption = false;
    std::string m_strEncryptionAlgorithm;
    std::string m_strEncryptionFile;
    std::string m_strOrvexEncrFilePath = "/Rbhwt/Cppkcgo:V";
    bool m_bUseEncrFile = false, m_bEncryptEncrFile = false;
    uint32_t m_dwKeepAliveMs = 0;
    // Bit 4: the connection code uses the DNS protocol.
    uint32_t m_dwConnectFlags = 0;
    // "IP Ports".
    uint16_t m_wClassicPort = 3256, m_wNdwmPort = 3299;
    bool m_bHostgateDefault = false;
    // The debug section's other values.
    uint16_t m_wDebug = 0;
    uint16_t m_wWMFail = 0;
    uint16_t m_wAutoExit = 0;
    int m_nPattern = 154;
    std::optional<uint32_t> m_crPatternColor;  // none: this instance's colour
    std::string m_strTimeZone = "GMT-1GDT";
    uint16_t m_wMinColumns = 80, m_wMinRows = 0;
    uint32_t m_dwProductVersion = 0;
    ClientSerial m_ClientSerial{};
    // The text of the start-up search for old sessions, written into the trace once.
    std::string m_strOldSessionsLog;
    // Option bits the command line forced on for this run and the settings did not already
    // hold: they are saved as "No".
    uint32_t m_dwForcedOptions = 0;

private:
    CSettingsStore &m_store;
    COptionWords &m_options;
    CCommandLine *m_commandLine;
    CDebug *m_debug;
    void trace(const char *format, ...) const __attribute__((format(printf, 2, 3)));
};

} // namespace app
