// What the work-station, session, clipboard, help, capture and printer commands ask of the
// program: the application's values, the terminal view and its extended functions, the
// clipboard, the pointer, the host-file cache and the help browser. The program and the tests
// implement it; every operation that needs the terminal view fails without one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "terminal/EmuData.h"

namespace remotegui {

struct ScreenCells {
    int columns = 0, rows = 0;
};

struct PointerState {
    int x = 0, y = 0; // screen pixels
    bool left = false, right = false;
};

class WorkStation {
public:
    virtual ~WorkStation() = default;

    // The application.
    virtual uint32_t InstanceHandle() const = 0;
    // The work station's own IP address as the session set it up (network byte order as kept).
    virtual uint32_t OwnAddress() const = 0;
    virtual uint16_t CompatVersion() const = 0;
    // The work station's version, or the host server's version word while a session runs.
    virtual uint16_t StationVersion() const = 0;
    // The application's second remote-GUI option word.
    virtual uint32_t RemoteGuiOptions2() const = 0;
    virtual bool IsSpanishKeyboard() const = 0;

    // The terminal view's screen while it holds the focus and the main window is not
    // minimised; none otherwise.
    virtual std::optional<ScreenCells> PointerCells() const = 0;
    // The pointer on the screen and its buttons.
    virtual PointerState Pointer() const = 0;
    // Moves the pointer onto the view's cell (0-based); false where the display does not let a
    // program move the pointer.
    virtual bool MovePointerToCell(int column, int row) = 0;

    // The view's emulation command with its block; false without the view.
    virtual bool RunEmulationCommand(int command, terminal::EmuData &block) = 0;
    // One FTX transfer of the view (direction 1: host to work station); the PC side stays in
    // the transfer folder unless the user picks it in the transfer dialog. The result code.
    // Without wait the transfer starts after the command is answered, which then answers 0.
    virtual int32_t RunFtx(const terminal::EmuData &block, int direction, bool wait) = 0;
    // A program run for the host through the user's allow rules and question, as an argument
    // vector. The result code.
    virtual int32_t ExecuteWinApp(const terminal::EmuData &block, const std::string &verb,
                                  const std::string &parameters, const std::string &folder) = 0;
    // Bytes through the terminal emulation as if the host sent them; false without the view.
    virtual bool Emulate(std::span<const uint8_t> bytes) = 0;
    // An extended function of the view (video, printers) with its payload; none without the
    // view, else whether it succeeded, with the reply text of the text functions.
    virtual std::optional<bool> ExtFunction(int function, std::vector<uint8_t> payload, std::string &reply) = 0;
    // The default printer's name answer (ends in CR); none without the view.
    virtual std::optional<std::string> PrinterNameAnswer() = 0;

    // The clipboard. Reading is allowed while a host form has the focus or the user's setting
    // allows it at any time.
    virtual bool MayReadClipboard() const = 0;
    // The clipboard's text in a Windows format (1 ANSI, 7 OEM); none when it holds no text.
    virtual std::optional<std::string> ClipboardText(unsigned format) = 0;
    // Puts the text on the clipboard; its length.
    virtual size_t SetClipboardText(const std::string &text, unsigned format) = 0;

    // The host-file cache: the local copy of a host file (with the 18-byte record that came
    // with its name), fetched when needed; none when it cannot be had.
    virtual std::optional<std::string> CachedFile(const std::string &hostFile,
                                                  const std::array<uint8_t, 18> &record) = 0;
    // Whether a local path lies inside the cache folder.
    virtual bool IsInCache(const std::string &localFile) const = 0;
    // A new, empty file of the cache under a name of our own, for a recording the host asked
    // for; none when it cannot be made.
    virtual std::optional<std::string> NewCacheFile(const std::string &extension) = 0;
    // Removes such a file again when the recording did not start.
    virtual void DiscardCacheFile(const std::string &localFile) = 0;

    // Help pages: a local file in the help browser (hostFile empty for a page of the PC).
    virtual void ShowHelpPage(const std::string &localFile, const std::string &hostFile) = 0;
    // Tells the user, without waiting for them, that a host page could not be had.
    virtual void ShowMissingHelpPage(const std::string &hostFile) = 0;
    // A web address in the desktop's browser once the user agreed; false when not opened.
    virtual bool OpenWebAddress(const std::string &address) = 0;
};

} // namespace remotegui
