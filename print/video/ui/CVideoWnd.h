// A video window: the live picture of one capture device placed in the terminal view (or in
// another window) at a pixel rectangle, previewed at its preview rate, and the capture of
// frames and films on request (CVideoCapture). It follows the terminal's cell size.
#pragma once

#include "print/video/CVideoCapture.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace video::ui {

class CVideoWnd final : public QWidget {
public:
    // The window is made at once; the creator calls Connect and deletes it when that fails.
    CVideoWnd(uint32_t number, VideoSource &source, CaptureHost &host, const std::filesystem::path &captureFolder,
              QRect rect, QWidget *parent);

    bool Connect(unsigned driver);
    void Show(bool hide) { setVisible(!hide); }
    bool SetPreview(bool on);
    bool SetPreviewRate(unsigned ms);
    unsigned GetPreviewRate() const { return m_capture.GetPreviewRate(); }
    // The device's own format list, in place of a driver's format dialog.
    std::vector<std::string> Formats() const { return m_source.Formats(); }
    bool VideoCapture(const std::string &fileName, uint16_t flags, uint16_t value, CVideoCapture::Requester from);
    const CVideoCapture &Capture() const { return m_capture; }
    uint32_t Number() const { return m_nNumber; }

    void SetRefSize(QSize cell) { m_refSize = cell; }
    bool Rescale(QSize cell);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void NextFrame();

    uint32_t m_nNumber;
    VideoSource &m_source;
    CVideoCapture m_capture;
    QTimer m_preview;
    QImage m_frame;
    QSize m_refSize;
};

// The driver list for the host and the test dialog: "%u:%s," per device, characters below a
// blank made blanks and commas semicolons, then a carriage return.
std::string VideoDriverList(const std::vector<std::string> &names);

} // namespace video::ui
