// The video capture test dialog: choose a device, start and stop video window 1, switch the
// preview, set its rate, list the device's formats (in place of a driver's format dialog) and
// store one frame as a picture, which the dialog then shows. The window is opened, driven and
// closed through the host's video functions (VideoWnd, VideoPvw, VideoRate, VideoCfg,
// VideoClose) in the bytes the host sends them, so the dialog tries that road too; only the
// frame goes to the file the user chose, which no host request may name.
#pragma once

#include "print/image/ui/CImgWnd.h"
#include "print/video/ui/CVideoWnd.h"
#include "print/video/ui/VideoPeripherals.h"
#include "terminal/ui/HostPeripherals.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace video::ui {

class CVideoTest final : public QDialog, private print::ui::ImageWindowHost {
public:
    static constexpr int kDrivers = 1213, kRate = 1005, kStartStop = 1000, kPreviewOn = 5067, kPreviewOff = 5062,
                         kFormat = 1008, kStore = 1003, kNothing = 1004, kFramePlace = 399;

    struct Services {
        // A new source for the window (the camera in the program, generated frames in tests).
        std::function<std::unique_ptr<VideoSource>()> newSource;
        CaptureHost &host;
        std::filesystem::path captureFolder;
        std::vector<std::string> drivers;
        // The save dialog (default extension "bmp", overwrite prompt); none when cancelled.
        std::function<std::optional<std::filesystem::path>(const std::filesystem::path &folder)> askFileName;
        // Shows the device's formats, in place of a driver's own format dialog.
        std::function<void(const std::vector<std::string> &formats)> showFormats;
    };

    CVideoTest(Services services, QWidget *parent = nullptr);
    ~CVideoTest() override;

    QWidget *Item(int id) const;
    bool Running() const { return Video() != nullptr; }
    CVideoWnd *Video() const { return m_peripherals.FindVideoWnd(kWindow); }
    print::ui::CImgWnd *Frame() const { return m_frame.get(); }

private:
    static constexpr uint16_t kWindow = 1;
    // The user opened the test: the camera is the user's to switch on.
    class UserCaptureHost final : public CaptureHost {
    public:
        explicit UserCaptureHost(CaptureHost &host) : m_host(host) {}
        bool AllowCamera() override { return true; }
        bool TransferFile(const std::filesystem::path &local, const std::string &hostName) override
        {
            return m_host.TransferFile(local, hostName);
        }
        bool ConfirmRecording(unsigned seconds) override { return m_host.ConfirmRecording(seconds); }
        uint64_t NowMs() override { return m_host.NowMs(); }
        void WaitMs(unsigned ms) override { m_host.WaitMs(ms); }

    private:
        CaptureHost &m_host;
    };

    // One host video function for window 1; `arguments` follow the window's number.
    bool VideoFunction(int function, std::vector<uint8_t> arguments);
    void OnStartStop();
    void OnStore();
    void done(int result) override;

    QWidget *MouseTarget() const override { return nullptr; }
    void ReportMouseEvent(Qt::KeyboardModifiers, QPoint, int, int) override {}
    void ImageWindowClosed(print::ui::CImgWnd *) override {}
    void ShowMessage(unsigned, const std::string &, const std::string &) override {}
    // The dialog shows the camera's frames, which are pictures, never films.
    std::optional<uint32_t> PlayFilm(QWidget &, const std::filesystem::path &, uint32_t, std::string &error) override
    {
        error = "the capture test shows pictures only";
        return std::nullopt;
    }
    void StopFilm(uint32_t) override {}

    Services m_services;
    QComboBox *m_drivers;
    QLineEdit *m_rate;
    QPushButton *m_startStop;
    QWidget *m_framePlace;
    QWidget *m_videoPlace;
    UserCaptureHost m_userHost;
    terminal::ui::ChainEnd m_noOtherPeripherals;
    VideoPeripherals m_peripherals;
    std::unique_ptr<print::ui::CImgWnd> m_frame;
};

} // namespace video::ui
