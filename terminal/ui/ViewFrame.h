// What the host commands of the terminal view ask of the main frame, the application and the
// session profile: window states, the host's account, disconnection, the printer, feature
// checks, the user's consent for host requests and the folders host files may use. A view
// without a frame (none yet, or already gone) runs only the commands that need none.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/ExecRules.h"

namespace terminal::ui {

// Bits of the application's activity word the commands read and set.
inline constexpr uint32_t kActivityHostProgram = 0x0001, kActivityStateChange = 0x0020,
                          kActivitySession = 0x1000, kActivityDisconnecting = 0x2000;
// Bits of the application's window-state word.
inline constexpr uint32_t kWndStateDiscon = 0x01, kWndStateTopmost = 0x02;

// The folders files named by the host may lie in; nothing leaves them.
struct HostFolders {
    std::filesystem::path transfer; // host transfers without their dialog
    std::filesystem::path exchange; // settings export and import (XportReg)
    std::filesystem::path capture;  // video frames
    std::filesystem::path cache;    // host files fetched for pictures and documents
};

// The profile's slave-printer settings as GetSlavePrt and SetSlavePrt carry them.
struct SlavePrinter {
    std::array<uint16_t, 6> values{};
    std::string name;
};

// The main frame's screen file: where the copy command saves the screen, and how.
struct ScreenFile {
    std::filesystem::path file;
    bool bitmap = false;
    bool append = false;
};

enum class WindowShow { Minimise = 0, Restore = 1, Maximise = 2, FullScreen = 3 };

class ViewFrame {
public:
    virtual ~ViewFrame() = default;

    virtual uint32_t activity() const = 0;
    // With a status text, and for a host program the flag its cancel sets.
    virtual void setActivity(uint32_t bits, bool on, std::string_view status, int *cancelFlag) = 0;
    virtual void setWndState(uint32_t bits, bool on) = 0;

    virtual void setTopmost(bool on) = 0;
    virtual void showWindow(WindowShow how) = 0;
    virtual bool isMinimised() const = 0;
    // To the foreground, restored when minimised.
    virtual void bringToFront() = 0;
    virtual bool isActive() const = 0;
    virtual void enableOtherInstances(bool on) = 0;
    // The main window takes input again (another instance may have disabled it).
    virtual void enableWindow() = 0;
    // The main frame's context menu at a point of the screen, and whether the menu bar is hidden
    // (then the secondary button the host does not want opens that menu).
    virtual void trackContextMenu(int screenX, int screenY) = 0;
    virtual bool menuBarHidden() const = 0;
    // The disconnect command of the main frame, posted.
    virtual void postDisconnect() = 0;
    // The host ends the session over its window protocol: the main frame resets it and offers
    // to connect again (posted).
    virtual void postHostDisconnect() = 0;
    // SETTITLE: the host's part of the main window's title.
    virtual void setHostTitle(std::string_view title) = 0;
    // ACCANDPRG: the title shows the account, and the temporary profile is rewritten.
    virtual void setHostAccount(std::string_view account, std::string_view program, uint16_t number) = 0;

    // The server's name (the allow rules are kept per server).
    virtual std::string serverName() const = 0;
    // Started unattended (/AUTOEXIT): nobody answers questions, so they are refused.
    virtual bool unattended() const = 0;
    // Asks the user whether the host may run the program; Refuse is the default answer.
    virtual bool askToRun(const ExecRequest &request) = 0;
    // Asks before a settings export or import (or an export over an existing file).
    virtual bool askSettingsExchange(bool import, const std::filesystem::path &file, bool overwrite) = 0;
    virtual HostFolders folders() const = 0;

    virtual std::optional<ScreenFile> screenFile() const = 0;
    // A message of the string table about a file that cannot be opened, shown to the user.
    virtual void showMessage(unsigned id, std::string_view argument) = 0;
    // A line in the status bar's message pane; empty gives the pane back.
    virtual void showStatus(std::string_view text) = 0;

    // Host text to the PC's character set.
    virtual std::string textFromHost(std::string_view text) const = 0;
    virtual bool isItemAllowed(unsigned item) const = 0;
    // The profile's permission for host transfers in the direction (1 host to PC).
    virtual bool transferPermitted(int direction) const = 0;
    // The Prt_Name answer without its CR: empty when the profile names no printer.
    virtual std::string printerNameAnswer() const = 0;
    virtual bool featureSupported(unsigned featureId, std::string_view description) = 0;
    virtual void warnUnsupported(std::string_view caption, std::string_view description, uint16_t version) = 0;
    virtual bool setSlavePrinter(const SlavePrinter &settings) = 0;
    virtual std::optional<SlavePrinter> slavePrinter() const = 0;
    // Settings export and import of the program's own keys; encryption settings are never
    // imported. The import's result number, or nothing on failure.
    virtual bool exportSettings(const std::filesystem::path &file, uint16_t what) = 0;
    virtual std::optional<uint16_t> importSettings(const std::filesystem::path &file, uint16_t what) = 0;
};

} // namespace terminal::ui
