// What the connection profile asks of the application shell, the main frame and the terminal
// view: the application's words and settings, notifications, the keyboard, the printer and the
// shared blocks. The shell installs its own; until then (and in tests) a stand-in answers as a
// shell without windows would, keeping the application values in plain fields.
#pragma once

#include "session/profile/LogFont.h"
#include "session/profile/ProfileStore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace session::profile {

class SessionListBlock;

// WM_PROFILECHANGE (WM_USER+2560) codes, wParam of the notification.
namespace change {
inline constexpr unsigned kTitle = 3, kAccount = 4, kPassword = 5, kFontLarger = 6, kFont = 7, kScreenSize = 8,
                          kModeDisplay = 9, kCoupling = 10, kConnection = 11, kLights = 12, kReset = 13,
                          kFontAdjust = 14, kPrinter = 15, kBlockMode = 16, kSpecialKeys = 16, kTermClass = 18,
                          kExitOnDiscon = 1152, kExitWoutDisconnect = 1153, kSafeDisconnection = 1238,
                          kSaved = 8999;
}

// Bits of the application's general flags word the profile reads or writes.
namespace gen {
inline constexpr uint32_t kMonochromeMode = 0x40, kAttrMappingMode = 0x80, kSemiGrMapping = 0x100,
                          kControlsMapping = 0x200, kExitWoutDisconnect = 0x8000, kAccountAutoSave = 0x10000,
                          kSessionsAutoAccount = 0x100000;
}
// Bits of the second option word.
namespace ext {
inline constexpr uint32_t kUseDnsProtocol = 0x4;
}
// Bits of the option word.
namespace opt {
inline constexpr uint32_t kTestPrompts = 0x400;
}

// Keyboard lights as the host knows them.
inline constexpr uint8_t kCapsLight = 0x40, kNumLight = 0x20, kScrollLight = 0x10;

// The application's values the profile reads and changes.
struct AppValues {
    uint32_t options = 0;
    uint32_t genFlags = 0x100306;
    uint32_t extOptions = 0;
    uint16_t classicPort = 3256;
    uint16_t ndwmPort = 3299;
    bool defaultPortIsClassic = true;
    uint16_t defaultPrinter = 0;
    int16_t instance = 0;
    bool safeDisconnection = false;
    bool fullScreen = false;
    uint16_t windowModeCols = 80, windowModeRows = 24;
    // The command line: "/PHONEBOOK=", "/CALL=", "/DIAL=", "/O=".
    std::string commandPhoneBook, commandDialEntry, commandDialNumber, commandProfile;
    // The two names of the program's own settings store.
    std::string cfgIniPath, cfgIniWritePath;
    // The menu's save-settings choice is "save on exit" (command 211).
    bool saveSettingsChosen = true;
    bool handedOver = false; // this instance took a session from another one
    bool quietClose = false;
    bool newStartSession = false; // the session started with NEWSTART, which carried the lights
};

class ProfileShell {
public:
    virtual ~ProfileShell() = default;

    AppValues app;

    // The program's own settings store (the stand-in keeps it in memory).
    virtual ProfileStore &settingsStore();
    bool isSettingsName(std::string_view file) const;

    // Main frame.
    virtual bool hasMainFrame() const { return false; }
    virtual bool isConnected() const { return false; }
    virtual void notify(unsigned code) { (void)code; }
    virtual void messageBeep() {}
    virtual void showTempProfileError(const std::string &path) { (void)path; } // message 416
    virtual bool confirmDeleteTempProfile(const std::string &path) { (void)path; return true; }
    // The application's printer, general configuration and general settings of a file.
    virtual void loadApplicationSettings(const std::string &file) { (void)file; }
    virtual void saveApplicationSettings(const std::string &file, bool force) { (void)file, (void)force; }
    virtual void registerInstance(const std::string &file) { (void)file; }
    virtual void updateInstance(const std::string &file) { (void)file; }

    // Terminal view.
    virtual bool viewHasFocus() const { return false; }
    virtual void resizeView(uint16_t cols, uint16_t rows) { (void)cols, (void)rows; }
    virtual std::pair<int32_t, int32_t> caretPosition() const { return {0, 0}; }
    virtual void setCaret(int32_t col, int32_t row) { (void)col, (void)row; }
    virtual void resetScreen() {}
    virtual void applyDisplayMode() {}
    virtual void setModifierResetPending() {}
    // The screen size the view shows, when there is a view.
    virtual std::optional<std::pair<uint16_t, uint16_t>> viewScreenSize() const { return std::nullopt; }
    // Full screen: before and after a font or size change of the display dialog.
    virtual void fullScreenResize() {}
    virtual void fitToView() {}

    // Keyboard: lock lights (kCapsLight ...), toggles, held keys, the keyboard code.
    virtual uint8_t lockKeyFlags() const { return 0; }
    virtual void setToggle(uint8_t virtualKey, bool on) { (void)virtualKey, (void)on; }
    virtual bool isKeyDown(uint8_t virtualKey) const { (void)virtualKey; return false; }
    virtual std::string keyboardCode() const;
    // The keyboard trace: whether it is on, and a line for it.
    virtual bool keyboardTraces() const { return false; }
    virtual void trace(const std::string &text) { (void)text; }

    // The host: raw bytes on the emulation link; the LIGHT request (true when sent).
    virtual bool emulationSend(const std::vector<uint8_t> &bytes) { (void)bytes; return true; }
    virtual bool sendLightRequest(uint8_t lights) { (void)lights; return true; }
    virtual bool serialLineOpen() const { return false; }

    // Printer: non-zero when the named printer became the application's.
    virtual int selectPrinter(const std::string &name) { (void)name; return 1; }
    virtual std::string printerName() const { return {}; }

    // The host name of a dotted address, empty when none is found.
    virtual std::string reverseLookup(const std::string &address) const;

    // Display defaults: the OEM fixed font and the monochrome attribute colours (0x00bbggrr).
    virtual LogFont oemFixedFont() const;
    virtual uint32_t monoForeColor(unsigned attribute) const;
    virtual uint32_t monoBackColor(unsigned attribute) const;

    // The folder a bare profile name is looked for in.
    virtual std::string programDir() const;

    // The shared session list, null when the application has none.
    virtual SessionListBlock *sessionListBlock() { return nullptr; }

private:
    std::unique_ptr<ProfileStore> m_settings;
};

// The installed shell (the stand-in when none is).
ProfileShell &shell();
// Installs a shell that outlives its use; null puts the stand-in back.
void setProfileShell(ProfileShell *s);

// The 16 colours of the 4-bit colour numbers (1 blue, 2 green, 4 red, 8 intensity).
uint32_t irgbToColor(unsigned number);

} // namespace session::profile
