// The video capture test dialog: choose a device, start and stop video window 1, switch the
// preview, set its rate, list the device's formats (in place of a driver's format dialog) and
// store one frame as a picture, which the dialog then shows.
#pragma once

#include "print/image/ui/CImgWnd.h"
#include "print/video/ui/CVideoWnd.h"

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
        VideoSource &source;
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
    bool Running() const { return m_video != nullptr; }
    CVideoWnd *Video() const { return m_video.get(); }
    print::ui::CImgWnd *Frame() const { return m_frame.get(); }

private:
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
    std::unique_ptr<CVideoWnd> m_video;
    std::unique_ptr<print::ui::CImgWnd> m_frame;
};

} // namespace video::ui
