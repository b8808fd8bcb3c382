// The host's picture windows in the terminal view (NewPicture and ClosePicture): one window per
// number, opened or given its new picture in place, kept inside the view, with clicks on a
// picture passed on to the view's mouse reporting. A window the user closes leaves the list;
// the rest of the view's requests go on to the peripherals given.
#pragma once

#include "print/image/ui/CImgWnd.h"
#include "terminal/ui/ForwardingPeripherals.h"

#include <QPointer>

#include <functional>
#include <map>

namespace app::ui {

// What the picture windows need of the terminal view.
struct PictureView {
    // The view the windows go in, null while there is none.
    std::function<QWidget *()> widget;
    std::function<QSize()> cellSize;
    // A click on a picture as the view's own: the buttons held (MK_ bits), the point in the
    // view, the button and the event (MouseReport.h).
    std::function<void(uint32_t held, QPoint at, int button, int event)> reportMouse;
    // A file that is no picture plays as a film in its window, on the view's media window.
    std::function<std::optional<uint32_t>(QWidget &window, const std::filesystem::path &file, uint32_t mediaFlags,
                                          std::string &error)>
        playFilm;
    std::function<void(uint32_t item)> stopFilm;
    std::function<QSize(uint32_t item)> filmSize;
};

class PicturePeripherals final : public terminal::ui::ForwardingPeripherals, private print::ui::ImageWindowHost {
public:
    PicturePeripherals(PictureView view, terminal::ui::HostPeripherals &rest);
    ~PicturePeripherals() override;

    // False when the picture cannot be shown: a window that had the number is gone then.
    bool OpenPicture(const terminal::ui::PictureRequest &request) override;
    // kAllPictures closes every window; false when none had the number.
    bool ClosePicture(uint32_t number) override;
    void CloseSessionWindows() override;
    // Every window is scaled from the old cell to the new one.
    void CellSizeChanged(QSize cell) override;
    static constexpr uint32_t kAllPictures = 0xFFFFFFFF;

    print::ui::CImgWnd *FindImgWnd(uint32_t number) const;

private:
    QWidget *MouseTarget() const override;
    void ReportMouseEvent(Qt::KeyboardModifiers keys, QPoint at, int button, int event) override;
    void ImageWindowClosed(print::ui::CImgWnd *window) override;
    void ShowMessage(unsigned id, const std::string &file, const std::string &detail) override;
    std::optional<uint32_t> PlayFilm(QWidget &window, const std::filesystem::path &file, uint32_t mediaFlags,
                                     std::string &error) override
    {
        return m_view.playFilm(window, file, mediaFlags, error);
    }
    void StopFilm(uint32_t item) override { m_view.stopFilm(item); }
    QSize FilmSize(uint32_t item) override { return m_view.filmSize ? m_view.filmSize(item) : QSize(); }

    PictureView m_view;
    // The view owns the windows as its children and may delete them first.
    std::map<uint32_t, QPointer<print::ui::CImgWnd>> m_windows;
};

} // namespace app::ui
