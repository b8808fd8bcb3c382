// Helpers of the display tests: the application object, a keyboard host that records
// what it is asked to send, and the folder for grabbed pictures.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/ui/ViewHost.h"

namespace terminal::ui {
class COrvexwsView;
class CSonWnd;
}

namespace uitest {

void ensureApplication();
// The child terminal the host opened as window `number`, as the window commands find it; null
// when there is none.
terminal::ui::CSonWnd *childTerminal(terminal::ui::COrvexwsView &view, int32_t number);
// Saves a picture as <build>/grabs/<name>.png and returns the path.
std::string saveGrab(const QImage &image, const std::string &name);

class RecordingHost : public terminal::ui::ViewHost {
public:
    bool connected = true;
    bool pasting = false;
    bool numLock = true;
    std::vector<uint8_t> sent;
    std::vector<uint8_t> queued;
    int lightsUpdates = 0;
    bool hasProfile = true;
    uint8_t lights = 0x20;
    uint16_t pacing = 0;
    bool altNum = false, oddKeyboardOn = false;
    std::vector<uint32_t> delays;
    int stopPasteQuestions = 0;
    bool stopPasteAnswer = true;
    bool pasteShown = false;
    int pasteLineHooks = 0;
    uint32_t flags = 0x100 | 0x200;
    uint32_t address = 0; // network order
    terminal::ui::PrintOffSettings printOff;

    bool isConnected() const override { return connected; }
    uint32_t ownAddress() const override { return address; }
    bool isPasting() const override { return pasting; }
    void setPasting(bool on) override { pasting = on; }
    long emulationSend(std::span<const uint8_t> bytes, uint16_t) override
    {
        sent.insert(sent.end(), bytes.begin(), bytes.end());
        return long(bytes.size());
    }
    void queuePendingSend(std::span<const uint8_t> bytes) override
    {
        queued.insert(queued.end(), bytes.begin(), bytes.end());
    }
    bool numLockFixUpOff() const override { return false; }
    bool numLockOn() const override { return numLock; }
    void setNumLock(bool on) override { numLock = on; }
    // The session profile's lights; without a profile (hasProfile false) there are none.
    bool lightsByte(uint8_t &out) const override
    {
        out = lights;
        return hasProfile;
    }
    void updateLights() override { ++lightsUpdates; }
    uint16_t charPacing() const override { return pacing; }
    bool useAltNumTyping() const override { return altNum; }
    bool oddKeyboard() const override { return oddKeyboardOn; }
    void kbdLayoutTick() override {}
    void delayMs(uint32_t ms) override { delays.push_back(ms); }
    bool askStopPaste() override
    {
        ++stopPasteQuestions;
        return stopPasteAnswer;
    }
    void pasteRunning(bool running) override { pasteShown = running; }
    void pasteLineHook() override { ++pasteLineHooks; }
    uint32_t genFlags() const override { return flags; }
    terminal::ui::PrintOffSettings printOffSettings() const override { return printOff; }
    void printOffHandled() override { printOff.firstSinceConnect = false; }
    void hostEndedJob() override { printOff.hostEndsJobs = true; }
    bool mouse = true; // the "Mouse" setting
    bool mouseSupport() const override { return mouse; }
    // The profile's special keys (ALTKEY, F1KEY, PRINTSCKEY), as a file without them reads.
    std::array<bool, 3> specialKeys{false, false, false};
    bool specialKeyToHost(terminal::ui::SpecialKey key) const override
    {
        return connected && specialKeys[size_t(key)];
    }
    std::vector<uint8_t> acceleratorKeys; // the virtual keys asked about
    bool takeAccelerator(uint8_t virtualKey) override
    {
        acceleratorKeys.push_back(virtualKey);
        return false;
    }
};

} // namespace uitest
