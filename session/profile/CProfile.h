// One connection profile with the state of its session with the host: where the server is, the
// account, the terminal geometry, font and colours, keyboard and printer options, and what the
// host reported. Stored as a ".QPF" file (or the program's settings store for the default
// profile), handed between instances as a temporary profile file and through the shared
// session list.
#pragma once

#include "session/profile/DialEntry.h"
#include "session/profile/LogFont.h"
#include "session/profile/ProfileEditValues.h"
#include "session/profile/ProfileStore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {
class LeReader;
class LeWriter;
} // namespace platform

namespace session::profile {

using ColorTable = std::array<uint32_t, 16>; // 0x00bbggrr

// Session-cycle values the handover blocks carry unchanged for their owner.
// The caption's title modes (Preferences "TITLE").
enum TitleMode : int32_t { kTitleServer = 0, kTitleAccount = 1, kTitleProgram = 2, kTitleFixed = 3 };

struct CarriedCycleValues {
    uint32_t reserved26 = 0;
    uint32_t at357 = 0;
    uint32_t at393 = 0;
    uint16_t at401 = 0;
    std::array<uint8_t, 8> at412{};
    bool operator==(const CarriedCycleValues &) const = default;
};

// A parsed command-line host: account, password (plain), host name, address, port, COM port.
struct CommandLineHost {
    std::string account, password, hostName, address;
    uint16_t port = 0, comPort = 0;
};

class CProfile {
public:
    // Sizes of the handover images.
    static constexpr size_t kSettingsBlockSize = 504;
    static constexpr size_t kTempTextSize = 1266;
    static constexpr size_t kTempFileSize = kTempTextSize + kSettingsBlockSize;
    static constexpr size_t kSessionRecordSize = 579;
    // Texts are read with this limit (79 characters and the zero).
    static constexpr size_t kTextLimit = 80;

    CProfile();
    ~CProfile();
    CProfile(const CProfile &) = delete;
    CProfile &operator=(const CProfile &) = delete;

    // Defaults (in this order: terminal class, display, preferences, keys, colours).
    void SetDefaults();
    void ResetToDefaults();
    void ResetDisplay();
    void ResetPreferences();
    void ResetSpecialKeys();
    void ResetColors();
    void ClearModified();

    // Sections of the profile file, or of the settings store for its two names.
    void ReadPreferences(const std::string &file);
    void WritePreferences(const std::string &file);
    void ReadSpecialKeys(const std::string &file);
    void WriteSpecialKeys(const std::string &file);
    void ReadDisplay(const std::string &file);
    void WriteDisplay(const std::string &file);
    void ReadHost(const std::string &file);
    // Empty when written; else why the file was left as it was.
    std::string WriteHost(const std::string &file);
    void ReadModem(const std::string &file, bool force);
    void WriteModem(const std::string &file);
    void ReadColors(const std::string &file);
    void WriteColors(const std::string &file);
    // The same on a store the caller holds (one load and one save for several sections).
    void ReadPreferences(ProfileStore &store, bool isSettingsFile);
    void WritePreferences(ProfileStore &store);
    void ReadSpecialKeys(ProfileStore &store);
    void WriteSpecialKeys(ProfileStore &store);
    void ReadDisplay(ProfileStore &store);
    void WriteDisplay(ProfileStore &store);
    void ReadHost(ProfileStore &store, bool isProfileFile);
    void WriteHost(ProfileStore &store);
    void ReadModem(ProfileStore &store, bool force);
    void WriteModem(ProfileStore &store);
    void ReadColors(ProfileStore &store);
    void WriteColors(ProfileStore &store);
    bool ReadFontSpec(ProfileStore &store);
    void WriteFontSpec(ProfileStore &store);

    // Whole profiles: the file's groups in the loader's order, then the Host section again.
    void ReadProfile(ProfileStore &store, bool isSettingsFile, bool isProfileFile);
    void WriteProfile(ProfileStore &store);
    // The five sections the application's settings carry (preferences, special keys, display,
    // colours, host) of a file or of the program's own settings store.
    void ReadSections(const std::string &file);
    void WriteSections(const std::string &file);
    bool LoadFromFile(const std::string &name, std::string &path);
    bool SaveToFile(bool force, const std::string &name);
    bool LoadFromTempProfile(const std::string *file);
    void ReloadPreferences(const std::string &profileFile);

    // The last host of the machine.
    void SaveLastHost();
    void LoadLastAccount(const std::string &server);

    // Connection helpers.
    bool IsNetworkLink() const { return m_nCom == 0 && !m_bModem; }
    std::string GetAddressText() const;
    void SetHostAndAccount(const CommandLineHost &host);
    void SetDialEntry(const std::string &name, const std::string &phone, const std::string &device);
    void SetModemConnection(const std::string &name, const std::string &phone, int redial,
                            const std::string &phoneBook);

    // The preferences and display dialogs: filled from the profile, their changes applied
    // with their notifications; false when the dialog did not end with OK.
    PreferenceValues PreferencesForDialog() const;
    bool EditPreferences(const EditDialog<PreferenceValues> &dialog);
    DisplayValues DisplayForDialog();
    bool EditDisplay(const EditDialog<DisplayValues> &dialog);

    // Temporary profile file and shared session list.
    void WriteTempProfile(bool takeHostAccount);
    bool ReadTempProfile(const std::string &path);
    void DeleteTempProfile();
    void CloseTempFile();
    // Why a profile was not queued for new instances.
    enum class QueueRefusal { None, NoList, ListBusy, ListFull };
    bool QueueForNewInstances(uint16_t count, QueueRefusal *why = nullptr);
    bool TakeQueuedProfile();
    void WriteSessionRecord(platform::LeWriter &out) const;
    bool ReadSessionRecord(platform::LeReader &in);
    void CopyFrom(const CProfile &other);
    // The 504-byte settings block.
    void WriteSettingsBlock(platform::LeWriter &out) const;
    void ReadSettingsBlock(platform::LeReader &in);
    // The 1266-byte text record of the temporary file; false when a slot lacks its zero.
    std::vector<uint8_t> BuildTempTextRecord() const;
    bool ApplyTempTextRecord(std::span<const uint8_t> record, int32_t &caretCol, int32_t &caretRow);

    // The lock keys at the end of a session, kept in the file for a profile whose KEYSTATE is
    // EMULATION: true when the file asks for that.
    bool KeepsLockStates() const;
    void WriteLockStates(uint8_t lights);

    // Printer, special keys, colours, font steps, lights.
    int SetPrinterSettings(uint16_t printer, uint16_t prtClass, uint16_t winOnlyClass, uint16_t pageLen,
                           uint16_t lineLen, int winOnly, const std::string &printerName);
    void GetPrinterSettings(uint16_t *printer, uint16_t *prtClass, uint16_t *winOnlyClass, uint16_t *pageLen,
                            uint16_t *lineLen, int *winOnly, std::string *printerName) const;
    bool IsSpecialKeyEnabled(int index) const;
    // The special keys dialog on the three flags and the accelerator; false unless OK.
    bool EditSpecialKeys(const EditDialog<SpecialKeyValues> &dialog);
    // The special keys dialog's result: the three flags and the list positions (-1: none).
    void ApplySpecialKeys(bool altKey, bool f1Key, bool prtScKey, int keyIndex, int mod1Index, int mod2Index);
    // After the colour dialog: the terminal's tables and colour mode bits.
    void ApplyTerminalColors(const ColorTable &colors, const ColorTable &fg, const ColorTable &bg,
                             uint32_t oldGenFlags);
    // Before a font step: the step starts from the height shown and gives the font the width
    // the view steps it to (the fitted width, or a set one, in proportion), and the font stops
    // following the window, so what the profile keeps is what the user sees.
    void TakeShownFontStep(int32_t height, int32_t steppedWidth);
    void IncreaseFontHeight(bool notify);
    void DecreaseFontHeight(bool notify);
    uint8_t GetScanSt(bool current, bool setLast);
    bool SendLights(bool scanCodes, uint8_t lights);
    bool UpdateLights(bool keyboard);
    bool UpdateSerialLights();
    bool IsAcceleratorPressed(uint8_t virtualKey) const;

    // Host address and login.
    std::string m_server, m_ip;
    uint16_t m_wIPPort = 0;
    uint16_t m_nCom = 0;
    std::string m_profileserver, m_profileip;
    uint16_t m_wFileIPPort = 0, m_wFileComPort = 0;
    std::string m_szHostURL; // at most 79 characters
    int32_t m_bModem = 0;
    std::string m_strPhoneBook;
    std::unique_ptr<DialEntry> m_pDialEntry;
    // The connection description's parts as the progress box shows them (the cycle fills them).
    std::array<std::string, 5> m_ConnText;
    std::string m_strAccount;
    std::string m_strPassword; // scrambled form
    int32_t m_bAccountFixed = 0;
    std::string m_strKeyboard;
    uint8_t m_bySrvFlags = 0, m_bySrvKind = 3;
    int32_t m_bTcpService = 0;
    int32_t m_bRedial = 0;
    uint16_t m_lastport = 0, m_DWMport = 0, m_OrvexDWMsocket = 0;
    uint32_t m_IPOwn = 0;
    int32_t m_bHostgateMode = 0;
    int32_t m_bPrefsEdited = 0;
    int32_t m_bAutoConnect = 0;
    CarriedCycleValues m_carried;

    // Host-reported session data.
    std::string m_strHostSystem, m_strHostSerial;
    int32_t m_nHostLevel = 0;
    uint16_t m_wHostInfo = 0, m_wHostMajor = 0, m_wHostMinor = 0, m_wServerVersion = 0;
    std::string m_strHostAccount, m_strHostProgram;
    // The number the host reported with its account (shown with it in the caption).
    uint16_t m_wHostAccountNumber = 0;
    int32_t m_process = 0;
    int16_t m_oldinstance = 0, m_instance = 0;
    int64_t m_tConnect = 0;
    uint8_t m_byServerMode = 0;
    int32_t m_bDwmWanted = 0, m_bDwmAllowed = 0;
    int32_t m_bIsReconnecting = 0, m_bLiveReconnect = 0;
    // One bit per entry of the host feature table whose warning the user has seen.
    uint32_t m_dwFeaturesWarned = 0;

    // Terminal and display.
    int32_t m_nTitleMode = 0;
    std::string m_strFixedTitle;
    uint16_t m_nCols = 80, m_nRows = 24;
    int32_t m_bHideModeDisplay = 0, m_bBlockMode = 0;
    int32_t m_bCoupleH = 0, m_bCoupleV = 0;
    int32_t m_bFontAdjust = 0, m_bFontPending = 0;
    LogFont m_lfFont;
    int16_t m_nTermClass = 210;
    ColorTable m_Colors{}, m_AttrFg{}, m_AttrBg{};

    // Keyboard.
    int32_t m_radiokeys = 0, m_bCapsOn = 0, m_bNumOn = 0;
    uint8_t m_byLights = 0xFF;
    int32_t m_bAltKey = 0, m_bF1Key = 1, m_bPrtScKey = 1;
    // Ctrl+Shift+C/V and Ctrl+Plus/Minus go to the host instead of copying, pasting and
    // stepping the font ("TERMINALKEYS").
    int32_t m_bTerminalKeysToHost = 0;
    uint8_t m_AccelKey = 121, m_AccelMod1 = 16, m_AccelMod2 = 17;

    // Printer and session options.
    uint16_t m_wPrtClass = 145, m_wPrtNum = 0, m_wPageLen = 58, m_wLineLen = 80, m_wWinOnlyPrtClass = 241;
    int32_t m_bWinOnly = 0, m_bAutoDisconnect = 0, m_bExitOnDiscon = 0;
    int32_t m_nTimeOut = 32;

    // Bookkeeping.
    std::string m_strProfileFile;
    // The profile's file was there but could not be read when it was loaded.
    bool m_bFileUnreadable = false;
    int32_t m_bLoaded = 0, m_bModified = 0;
    std::string m_strTempFile;
    int m_hTempFile = -1;
    int32_t m_bOwnProfile = 1;
    int32_t m_bSkipVersionCheck = 0;
    uint32_t m_dwExitTick = 0;
    std::string m_strFrameName;
    int16_t m_wReserved = -1;
    // The general flags word of the instance that queued this profile (session-list entries).
    std::optional<uint32_t> m_recordGenFlags;

private:
    void notify(unsigned code) const;
    void markChanged(unsigned code);
    bool OpenTempProfileFile(const std::string *name);
    void ApplyPreferences(const PreferenceValues &shown, const PreferenceValues &edited);
    void ApplyDisplay(const DisplayValues &shown, const DisplayValues &edited);
};

// True when the name is not empty and its last '.' begins ".QPF" (any case).
bool IsProfileFileName(std::string_view name);
// Resolves a profile name the way LoadFromFile does: a bare name lies in the program folder,
// and a name without an extension gets ".QPF".
std::string ResolveProfileName(std::string_view name, std::string_view programDir);

} // namespace session::profile
