// The picture windows the diagnostics open over the terminal view: each one stays until the
// user closes it or the frame goes; clicks stay with the picture.
#pragma once

#include "print/image/ui/CImgWnd.h"

#include <QPointer>

#include <vector>

namespace app::ui {

class DiagnosticPictures final : public print::ui::ImageWindowHost {
public:
    ~DiagnosticPictures() override;

    // The window with the picture, or none when it could not be shown (its message was).
    print::ui::CImgWnd *Open(const print::ui::CImgWnd::Request &request);

    QWidget *MouseTarget() const override { return nullptr; }
    void ReportMouseEvent(Qt::KeyboardModifiers, QPoint, int, int) override {}
    void ImageWindowClosed(print::ui::CImgWnd *window) override;
    void ShowMessage(unsigned id, const std::string &file, const std::string &detail) override;
    // The diagnostics look at pictures; a film is said to be none.
    std::optional<uint32_t> PlayFilm(QWidget &, const std::filesystem::path &, uint32_t, std::string &error) override
    {
        error = "the diagnostics show pictures only";
        return std::nullopt;
    }
    void StopFilm(uint32_t) override {}

private:
    std::vector<QPointer<print::ui::CImgWnd>> m_windows;
};

} // namespace app::ui
