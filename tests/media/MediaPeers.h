// The real peers of the media tests: a private PulseAudio server with a null sink, media
// files made by Python's wave module and by ffmpeg, and Python reading a wave file back.
#pragma once

#include "print/media/CdAudio.h"
#include "print/media/MediaShell.h"

#include "tests/common/testprocess.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mediatest {

// pulseaudio on a private socket in the test's runtime folder, with one null sink whose
// monitor is the default source. Stops when the object goes, or with the test process.
class PulseServer {
public:
    PulseServer();
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    bool running() const { return m_ready; }
    const std::string &server() const { return m_server; }
    // Runs pactl against this server; its standard output.
    std::string pactl(const std::string &arguments) const;

private:
    std::unique_ptr<orvextest::TestProcess> m_process;
    std::string m_server;
    bool m_ready = false;
};

using orvextest::run;
std::string tempPath(const std::string &name);
// A mono 16-bit wave of `ms` milliseconds at `rate` Hz whose samples count up from `first`.
void makeWave(const std::string &path, int ms, int rate = 8000, int first = 0);
// An MJPEG AVI of 20 frames at 40 frames a second.
bool makeVideo(const std::string &path);
// "channels width rate frames" of a wave file, as Python's wave module reads it.
std::string waveInfo(const std::string &path);
// The 16-bit sample at `frame`, as Python reads it.
int waveSample(const std::string &path, int frame);

// The program's shell, reduced to what the media window asks: no boxes, no questions; the
// waits pump the real event loop.
class PumpingShell : public media::MediaShell {
public:
    bool mediaDebug() const override { return false; }
    bool extraInfo() const override { return extra; }
    bool extra = false;
    bool playWithMci() const override { return true; }
    bool askBadInterval() const override { return false; }
    void setAskBadInterval(bool) override {}
    bool confirmCorrectedRange(const std::string &, bool &) override { return true; }
    void showError(const std::string &text) override { errors += text + "\n"; }
    void trace(const std::string &) override {}
    bool mayRecordForHost(const std::string &) override { return false; }
    void recordingIndicator(bool) override {}
    bool mayPlayMp3(const std::string &) override { return true; }
    bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout) override;

    std::string errors;
};

// A CD drive E: of three tracks, two of them audio; what it was told and played is kept for
// the test to read.
class FakeDrive : public media::CdDrive {
public:
    explicit FakeDrive(std::optional<std::vector<media::CdTrack>> t, bool disc = true) : m_tracks(std::move(t)), m_disc(disc) {}
    // A disc lies in an open tray unread.
    bool mediaPresent() override { return m_disc && !trayOpen; }
    std::optional<std::vector<media::CdTrack>> tracks() override { return m_tracks; }
    bool setDoor(bool open) override
    {
        doors.push_back(open);
        trayOpen = open;
        return true;
    }
    bool playMsf(media::Msf from, media::Msf to) override { played = {from.totalFrames(), to.totalFrames()}; return true; }
    bool pause() override { return true; }
    bool resume() override { return true; }
    bool stop() override { return true; }
    std::optional<media::Msf> position() override { return media::Msf{}; }
    bool playing() override { return false; }
    std::string product() override { return "A drive with a rather long product name"; }
    std::string upc() override { return "0123456789012"; }

    static inline std::vector<bool> doors;
    static inline bool trayOpen = false;
    static inline std::pair<uint32_t, uint32_t> played;

private:
    std::optional<std::vector<media::CdTrack>> m_tracks;
    bool m_disc;
};

inline std::vector<media::CdTrack> threeTracks()
{
    return {{1, true, {0, 2, 0}, {3, 0, 10}}, {2, true, {3, 2, 10}, {47, 8, 64}}, {3, false, {50, 10, 74}, {0, 5, 0}}};
}

class Drives : public media::CdDrives {
public:
    std::string letters() override { return "E"; }
    std::unique_ptr<media::CdDrive> open(char letter) override
    {
        return letter == 'E' ? std::make_unique<FakeDrive>(threeTracks()) : nullptr;
    }
};

} // namespace mediatest
