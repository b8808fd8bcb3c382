// The host's picture windows in the terminal view; see PicturePeripherals.h.
#include "app/peripherals/PicturePeripherals.h"

#include "platform/resources.h"
#include "print/image/ImageStrings.h"
#include "shell/QWSMessageBox.h"
#include "support/LibraryBoxes.h"
#include "terminal/MouseReport.h"

#include <QGuiApplication>

#include <algorithm>

namespace app::ui {

namespace {

// A window past the view's edges is moved back inside, and cut to the view where it is larger.
void KeepInside(QWidget &window, QSize view)
{
    QRect place = window.geometry();
    // The inner min pulls the window back from the far edge, the outer max keeps its corner from
    // going negative. In a view 800 wide, a window of 300 at 700 moves to 500; one of 1000 at 50
    // gives -200, then 0, and is cut to 800 below.
    place.moveLeft(std::max(0, std::min(place.left(), view.width() - place.width())));
    place.moveTop(std::max(0, std::min(place.top(), view.height() - place.height())));
    window.setGeometry(place & QRect(QPoint(0, 0), view));
}

} // namespace

PicturePeripherals::PicturePeripherals(PictureView view, terminal::ui::HostPeripherals &rest)
    : ForwardingPeripherals(rest), m_view(std::move(view))
{
    print::RegisterImageStrings();
}

// The windows were given this object as their host, so they are deleted while it is still whole.
PicturePeripherals::~PicturePeripherals() { ClosePicture(kAllPictures); }

print::ui::CImgWnd *PicturePeripherals::FindImgWnd(uint32_t number) const
{
    // Null means either an unknown number or a window the view has already deleted, whose entry is
    // still in the map.
    const auto it = m_windows.find(number);
    return it == m_windows.end() ? nullptr : it->second.data();
}

bool PicturePeripherals::OpenPicture(const terminal::ui::PictureRequest &request)
{
    QWidget *view = m_view.widget();
    if (!view)
        return false;
    print::ui::CImgWnd::Request open;
    open.number = request.number;
    open.fileName = request.file;
    open.hostName = request.hostName;
    open.parent = view;
    // The picture is laid out at the size asked for before it is placed: no larger than the view.
    const QSize room = view->size();
    // The last allowed corner is the view's last pixel: 639 for a width of 640. For an empty view
    // the max raises the bound from -1 to 0, because clamp needs a high bound no lower than its
    // low one.
    open.x = std::clamp(request.x, 0, std::max(room.width() - 1, 0));
    open.y = std::clamp(request.y, 0, std::max(room.height() - 1, 0));
    open.width = std::clamp(request.width, 0, room.width());
    open.height = std::clamp(request.height, 0, room.height());
    open.options = request.flags;

    print::ui::CImgWnd *window = FindImgWnd(request.number);
    if (window) {
        window->OpenImage(open);
    } else {
        window = new print::ui::CImgWnd(*this, open);
        // This also replaces a leftover entry whose window is gone.
        m_windows[request.number] = window;
    }
    // Checked for new and reused windows alike, so a failed load never leaves the earlier picture
    // on show under this number.
    if (!window->HasContent()) {
        m_windows.erase(request.number);
        delete window;
        return false;
    }
    window->SetRefSize(m_view.cellSize());
    // Placed by the geometry the window has after loading, which need not be the one requested.
    KeepInside(*window, room);
    window->show();
    window->raise();
    return true;
}

void PicturePeripherals::CloseSessionWindows()
{
    ClosePicture(kAllPictures);
    ForwardingPeripherals::CloseSessionWindows();
}

bool PicturePeripherals::ClosePicture(uint32_t number)
{
    if (number == kAllPictures) {
        // Deleting through an emptied pointer does nothing, so windows the view has already
        // destroyed are harmless here.
        for (auto &[n, window] : m_windows)
            delete window.data();
        m_windows.clear();
        return true;
    }
    const auto it = m_windows.find(number);
    if (it == m_windows.end())
        return false;
    // An entry whose window is already gone is still removed and reported as closed.
    delete it->second.data();
    m_windows.erase(it);
    return true;
}

void PicturePeripherals::CellSizeChanged(QSize cell)
{
    for (auto &[n, window] : m_windows)
        if (window)
            window->Rescale(cell, false);
    ForwardingPeripherals::CellSizeChanged(cell);
}

QWidget *PicturePeripherals::MouseTarget() const { return m_view.widget(); }

void PicturePeripherals::ReportMouseEvent(Qt::KeyboardModifiers, QPoint at, int button, int event)
{
    // The buttons are read from the application's current state, not from the event passed in; the
    // keyboard modifiers are not passed on.
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    const uint32_t held = (buttons & Qt::LeftButton ? terminal::MK_LBUTTON : 0) |
                          (buttons & Qt::RightButton ? terminal::MK_RBUTTON : 0) |
                          (buttons & Qt::MiddleButton ? terminal::MK_MBUTTON : 0);
    m_view.reportMouse(held, at, button, event);
}

void PicturePeripherals::ImageWindowClosed(print::ui::CImgWnd *window)
{
    // The window reports itself by pointer, so its number has to be searched for. Erasing
    // invalidates the iterator, hence the break.
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it)
        if (it->second == window) {
            m_windows.erase(it);
            break;
        }
    // Deletion waits for the event loop, since the window may still be running the code that made
    // this call.
    window->deleteLater();
}

void PicturePeripherals::ShowMessage(unsigned id, const std::string &file, const std::string &detail)
{
    std::string text = platform::resources::format(id, {file});
    if (!detail.empty())
        text += "\n" + detail;
    QWSMessageBox(text, msgbox::kOk | msgbox::kIconStop);
}

} // namespace app::ui
