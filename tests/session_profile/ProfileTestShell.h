// A shell for the profile tests: connected or not, with a session list when asked, recording
// what the profile notifies and sends.
#pragma once

#include "session/profile/ProfileShell.h"
#include "session/profile/SessionList.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace session::profile::test {

class ProfileTestShell : public ProfileShell {
public:
    ProfileTestShell() { setProfileShell(this); }
    ~ProfileTestShell() override { setProfileShell(nullptr); }

    bool hasMainFrame() const override { return mainFrame; }
    bool isConnected() const override { return connected; }
    void notify(unsigned code) override { notifications.push_back(code); }
    void messageBeep() override { ++beeps; }
    std::string keyboardCode() const override { return keyboard; }
    bool keyboardTraces() const override { return tracing; }
    void trace(const std::string &text) override { traced += text; }
    uint8_t lockKeyFlags() const override { return keyboardLights; }
    void setToggle(uint8_t vk, bool on) override { toggles.push_back({vk, on}); }
    bool isKeyDown(uint8_t vk) const override
    {
        for (uint8_t k : keysDown)
            if (k == vk)
                return true;
        return false;
    }
    bool emulationSend(const std::vector<uint8_t> &bytes) override
    {
        sent.insert(sent.end(), bytes.begin(), bytes.end());
        return true;
    }
    bool sendLightRequest(uint8_t lights) override
    {
        lightRequests.push_back(lights);
        return true;
    }
    std::string reverseLookup(const std::string &address) const override { return lookups(address); }
    std::pair<int32_t, int32_t> caretPosition() const override { return caret; }
    void setCaret(int32_t col, int32_t row) override { caret = {col, row}; }
    void resizeView(uint16_t cols, uint16_t rows) override { viewSize = {cols, rows}; }
    int selectPrinter(const std::string &) override { return printerSelectable; }
    std::string programDir() const override { return folder; }
    SessionListBlock *sessionListBlock() override { return sessionList.get(); }

    bool mainFrame = true;
    bool connected = false;
    bool tracing = false;
    std::string traced;
    std::string keyboard = "US";
    uint8_t keyboardLights = 0;
    std::vector<uint8_t> keysDown;
    std::vector<std::pair<uint8_t, bool>> toggles;
    std::vector<unsigned> notifications;
    std::vector<uint8_t> sent;
    std::vector<uint8_t> lightRequests;
    int beeps = 0;
    int printerSelectable = 1;
    std::pair<int32_t, int32_t> caret{0, 0};
    std::pair<uint16_t, uint16_t> viewSize{0, 0};
    std::string folder;
    std::unique_ptr<SessionListBlock> sessionList;
    std::string (*lookups)(const std::string &) = [](const std::string &) { return std::string(); };
};

// A fresh folder under the test's private root.
inline std::filesystem::path freshFolder(const std::string &name)
{
    const auto dir = std::filesystem::path(ORVEXWS_TEST_ROOT) / "session_profile" / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace session::profile::test
