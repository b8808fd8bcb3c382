// The real peers of the media tests: a private PulseAudio server with a null sink, media
// files made by Python's wave module and by ffmpeg, and Python reading a wave file back.
#pragma once

#include "print/media/MediaShell.h"

#include "tests/common/testprocess.h"

#include <memory>
#include <string>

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

} // namespace mediatest
