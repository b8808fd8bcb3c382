// Serial lines for the tests: a socat pty pair started by the test and ended by its pid, a
// settings location in memory, and a main window that collects what the reader delivers.
#pragma once

#include "serial/CSerial.h"

#include "platform/messagetarget.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace serial::test {

// Two linked ptys: ours() is the device a COM port maps to, peer() the other end.
class SocatPair {
public:
    SocatPair();
    ~SocatPair();
    SocatPair(const SocatPair &) = delete;
    SocatPair &operator=(const SocatPair &) = delete;
    const std::string &ours() const { return m_ours; }
    const std::string &peerPath() const { return m_peerPath; }
    // The other end, opened raw and non-blocking.
    int peer();
    void peerWrite(std::string_view bytes);
    // Everything the peer receives within the time.
    std::string peerRead(size_t want, std::chrono::milliseconds bound);
    // Ends socat: both ends hang up.
    void hangUp();

private:
    std::string m_ours, m_peerPath;
    int m_pid = -1;
    int m_peer = -1;
};

class MemorySettings final : public SettingsLocation {
public:
    std::string read(std::string_view section, std::string_view key) override;
    void write(std::string_view section, std::string_view key, std::string_view value) override;
    std::map<std::string, std::string> values; // "section/key"
};

// The main frame's part: the receive buffer, WM_COMMNOTIFY and the line's error message.
class FrameStub final : public platform::MessageTarget, public LineHost {
public:
    FrameStub();
    void showError(const std::string &report) override { errors.push_back(report); }
    bool runSettingsDialog(unsigned, DCB &, bool &, std::string &device) override
    {
        ++dialogs;
        if (!chosenDevice.empty())
            device = chosenDevice;
        return dialogAnswer;
    }
    SettingsLocation &appSettings() override { return app; }
    platform::TargetId mainWindow() const override { return id(); }
    std::span<uint8_t> receiveBuffer() override { return buffer; }

    // Pumps until `want` bytes arrived or the time ran out.
    bool waitFor(size_t want, std::chrono::milliseconds bound = std::chrono::seconds(3));
    bool waitForLineError(std::chrono::milliseconds bound = std::chrono::seconds(3));
    // Gives back the buffer of a taken notification; false when none was taken. A posted flag
    // alone is no sign that the notification was taken: its message may still be on its way.
    bool releaseTaken();

    MemorySettings app;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kReceiveBufferSize);
    CSerial *line = nullptr;
    bool autoRelease = true; // release the buffer as soon as a notification was taken
    // Without autoRelease: a notification was taken and its buffer is not given back yet.
    bool taken = false;
    // Notifications that came while the buffer of the previous one was still held.
    int overlaps = 0;
    bool dialogAnswer = true;
    std::string chosenDevice; // what the dialog answers as the port's device (empty: unchanged)
    int dialogs = 0;
    int notifications = 0;
    std::string received;
    std::vector<std::string> errors;
    std::string lineError;

private:
    platform::LResult onCommNotify(const platform::Message &m);
    platform::LResult onLineError(const platform::Message &m);
    static const platform::MessageHandler kHandlers[];
};

// COM1 of `frame` mapped to the pair's device.
void mapCom1(FrameStub &frame, const SocatPair &pair);

} // namespace serial::test
