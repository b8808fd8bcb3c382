// A picture that a host program asked for: over the terminal as a small window of its own at a
// pixel position, or filling another window (a picture box), laid out by the host's option bits
// (ImageLayout.h), following the terminal's cell size, rotated on request, with mouse clicks
// passed on to the terminal's mouse reporting.
#pragma once

#include "bitmap/CDib.h"
#include "print/image/ImageLayout.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>

namespace print::ui {

class CImgWnd;

// What an image window asks of its owner (the terminal view or the remote GUI).
class ImageWindowHost {
public:
    virtual ~ImageWindowHost() = default;
    // The window that mouse clicks are reported to; null when clicks stay with the picture.
    virtual QWidget *MouseTarget() const = 0;
    // A mouse event in that window's coordinates: button 0 left, 2 right, 128 a move; event 1
    // down, 2 up, 4 double click, 0 a move.
    virtual void ReportMouseEvent(Qt::KeyboardModifiers keys, QPoint at, int button, int event) = 0;
    // The user closed the window: the owner removes it from its list and deletes it later.
    virtual void ImageWindowClosed(CImgWnd *window) = 0;
    // A message by the program's text number, filled with the file name (and a detail).
    virtual void ShowMessage(unsigned id, const std::string &file, const std::string &detail) = 0;
    // Plays a file that is no picture as a film in the window, with the media flags of the
    // host's option word: its item number, or none with the media layer's reason.
    virtual std::optional<uint32_t> PlayFilm(QWidget &window, const std::filesystem::path &file, uint32_t mediaFlags,
                                             std::string &error) = 0;
    virtual void StopFilm(uint32_t item) = 0;
    // The size of the film's own picture; empty where the film has none or it is not known.
    virtual QSize FilmSize(uint32_t) { return {}; }
};

class CImgWnd final : public QWidget {
public:
    struct Request {
        uint32_t number = 0;
        std::filesystem::path fileName{};
        // The name the host asked for, which the messages and the caption show; empty when
        // fileName is the user's own.
        std::string hostName{};
        QWidget *target = nullptr; // draw into this window instead of an own one
        QWidget *parent = nullptr; // the own window's parent
        int x = 0, y = 0, width = 0, height = 0;
        uint32_t options = 0;
        bool caption = false, resizable = false;
    };

    // Opens the picture; the owner checks HasContent() and deletes an empty window.
    CImgWnd(ImageWindowHost &host, const Request &request);
    // A film still playing stops.
    ~CImgWnd() override;

    bool OpenImage(const Request &request);
    void SetRefSize(QSize cell) { m_refSize = cell; }
    bool HasContent() const { return !m_image.IsEmpty() || m_filmArea; }
    uint32_t Number() const { return m_nNumber; }

    bool Redraw();
    bool RotateImage(int degrees);
    bool Rescale(QSize cell, bool fromTarget);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Load(const std::filesystem::path &fileName, int x, int y, int width, int height, bool printing,
              int rotation);
    bool SetImageRect(int x, int y, int width, int height, int rotation);
    bool OpenMedia(const std::filesystem::path &fileName, int x, int y, int width, int height, std::string &error);
    void StopFilm();
    // Into the target window, or as a window of its own at that place.
    void ShowWindow(int x, int y, int width, int height);
    void PlaceOwnWindow(int x, int y, int width, int height);
    void RecalcLayout(bool resize, bool keepPosition);
    // The picture's size, or the film's while the window holds one.
    QSize ContentSize() const;
    void PlaceFilmArea();
    bool ForwardMouse(QMouseEvent *event, int button, int kind);

    ImageWindowHost &m_host;
    uint32_t m_nNumber = 0;
    ImgOptions m_options;
    QSize m_refSize;
    std::filesystem::path m_strFileName;
    std::string m_hostName;
    CDib m_image;
    uint32_t m_nFilm = 0;
    // Where a film shows, and the size of its own picture; the area stays with the film's last
    // picture once it ends.
    QPointer<QWidget> m_filmArea;
    QSize m_filmSize;
    QRect m_imageRect;
    QSize m_imageSize;
    QPointer<QWidget> m_target;
    bool m_bCaption = false, m_bResizable = false, m_bClosing = false;
    QColor m_background = Qt::black;
};

} // namespace print::ui
