// The diagnostics' picture windows; see DiagnosticPictures.h.
#include "app/diagnostics/DiagnosticPictures.h"

#include "shell/QWSMessageBox.h"

#include <algorithm>

namespace app::ui {

// Deletes the windows still open, since they were given this object as their host. A window
// already destroyed reads as null in its QPointer, and deleting null does nothing.
DiagnosticPictures::~DiagnosticPictures()
{
    for (const QPointer<print::ui::CImgWnd> &w : m_windows)
        delete w.data();
}

print::ui::CImgWnd *DiagnosticPictures::Open(const print::ui::CImgWnd::Request &request)
{
    auto *window = new print::ui::CImgWnd(*this, request);
    // Tested before show(), so a window without a picture never appears and never enters
    // m_windows.
    if (!window->HasContent()) {
        delete window;
        return nullptr;
    }
    window->show();
    m_windows.emplace_back(window);
    return window;
}

void DiagnosticPictures::ImageWindowClosed(print::ui::CImgWnd *window)
{
    // Entries whose window has already gone are dropped on the same pass.
    std::erase_if(m_windows, [window](const QPointer<print::ui::CImgWnd> &w) { return w.isNull() || w == window; });
    // Deferred, so the window outlives the call that reports its closing.
    window->deleteLater();
}

void DiagnosticPictures::ShowMessage(unsigned id, const std::string &file, const std::string &detail)
{
    QWSMessageBox("The picture " + file + " cannot be shown (" + std::to_string(id) + ")" +
                      (detail.empty() ? std::string() : ": " + detail),
                  msgbox::kOk | msgbox::kIconExclamation);
}

} // namespace app::ui
