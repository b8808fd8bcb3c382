// Video capture in the program: the host's video windows on the machine's cameras behind the
// view's peripherals, and what capturing asks of the program. The camera runs for the host
// only after the user chose Allow (a question the host raised: Refuse is the default, keys typed
// ahead never answer it); the answer holds while the host keeps a video window open, and a red
// "Camera on" mark stays in the view's corner all that time.
#pragma once

#include "print/video/ui/VideoPeripherals.h"

#include <QPointer>

#include <functional>

class QLabel;

namespace app::ui {

class ProgramCaptureHost final : public video::CaptureHost {
public:
    // send: the file to the host under its name (the session's transfer).
    explicit ProgramCaptureHost(std::function<bool(const std::filesystem::path &, const std::string &)> send)
        : m_send(std::move(send))
    {
    }

    bool AllowCamera() override;
    bool TransferFile(const std::filesystem::path &local, const std::string &hostName) override
    {
        return m_send(local, hostName);
    }
    bool ConfirmRecording(unsigned seconds) override;
    uint64_t NowMs() override;
    void WaitMs(unsigned ms) override;
    // The host's windows are all closed: the next one asks again.
    void Forget() { m_allowed = false; }

private:
    std::function<bool(const std::filesystem::path &, const std::string &)> m_send;
    bool m_allowed = false;
};

class ProgramVideo {
public:
    // view: the terminal view the windows go in; rest: the peripherals behind video.
    ProgramVideo(std::function<QWidget *()> view, std::function<QSize()> cellSize,
                 std::function<bool(const std::filesystem::path &, const std::string &)> send,
                 terminal::ui::HostPeripherals &rest);
    ~ProgramVideo();

    terminal::ui::HostPeripherals &peripherals() { return m_peripherals; }

private:
    void ShowIndicator(bool on);

    std::function<QWidget *()> m_view;
    ProgramCaptureHost m_host;
    QPointer<QLabel> m_indicator;
    video::ui::VideoPeripherals m_peripherals;
};

// Shows the machine's cameras' formats in place of a driver's format dialog.
void ShowVideoFormats(const std::vector<std::string> &formats);

// The video capture test dialog on the machine's cameras.
void OpenVideoTest(QWidget *parent);

} // namespace app::ui
