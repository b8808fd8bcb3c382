// What a video window does with its device on the host's (or the test dialog's) request: store
// one frame as BMP or JPEG, add frames to an MJPEG AVI film, record a timed film, and hand the
// file to the host. Files the host names are made in the capture folder under made-up names
// (never where the host points, never over a file, never through a link) and sent to the host
// under its name; only the user's own dialog names a local path. The camera runs for the host
// only with the profile's permission.
#pragma once

#include "print/media/MjpegAviWriter.h"
#include "print/video/VideoSource.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace video {

// What the capture asks of the program around it.
class CaptureHost {
public:
    virtual ~CaptureHost() = default;
    // The profile's camera permission for host requests ("off", "ask" or "allow"), asked each
    // time; the program shows its indicator while the camera runs.
    virtual bool AllowCamera() = 0;
    // Sends a capture file to the host under the host's name.
    virtual bool TransferFile(const std::filesystem::path &local, const std::string &hostName) = 0;
    // The user's OK before a timed recording starts.
    virtual bool ConfirmRecording(unsigned seconds) = 0;
    // The clock of timed recordings, in milliseconds, and a wait that keeps the program running.
    virtual uint64_t NowMs() = 0;
    virtual void WaitMs(unsigned ms) = 0;
};

class CVideoCapture {
public:
    // VideoCapture flags.
    static constexpr uint16_t kBmp = 0x1, kJpeg = 0x2, kNeither = 0x4, kAddFrame = 0x20, kCloseFilm = 0x40,
                              kRecord = 0x80, kLocal = 0x8000;
    static constexpr unsigned kDefaultPreviewRate = 33;
    static constexpr int kJpegQuality = 75;

    enum class Requester { Host, User };

    CVideoCapture(VideoSource &source, CaptureHost &host, std::filesystem::path captureFolder);
    ~CVideoCapture();

    bool Connect(unsigned driver);
    bool SetPreview(bool on);
    bool Preview() const { return m_bPreview; }
    void SetPreviewRate(unsigned ms) { m_wPreviewRate = ms ? ms : kDefaultPreviewRate; }
    unsigned GetPreviewRate() const { return m_wPreviewRate; }

    bool VideoCapture(const std::string &fileName, uint16_t flags, uint16_t value, Requester from);
    const std::string &Error() const { return m_strError; }

private:
    bool SaveFrame(const std::string &fileName, uint16_t flags, Requester from);
    bool CaptureToFile(const std::string &fileName, uint16_t flags, uint16_t value, Requester from);
    bool CaptureFrame();
    bool RecordSequence(unsigned seconds);
    bool EndCapture();
    bool Allowed(Requester from);
    // A new file in the capture folder for the host's request; false when none can be made.
    std::optional<std::filesystem::path> NewCaptureFile(const char *extension);
    bool Fail(const std::string &why);

    VideoSource &m_source;
    CaptureHost &m_host;
    std::filesystem::path m_captureFolder;
    bool m_bConnected = false, m_bPreview = false;
    unsigned m_wPreviewRate = kDefaultPreviewRate;
    std::unique_ptr<media::MjpegAviWriter> m_film;
    std::filesystem::path m_strLocalFile;
    std::string m_strHostFile;
    std::string m_strError;
};

} // namespace video
