// The host's video functions; see VideoPeripherals.h.
#include "print/video/ui/VideoPeripherals.h"

#include "platform/bytes.h"
#include "terminal/ExtFunctionTable.h"

#include <algorithm>

namespace video::ui {

namespace {

using namespace terminal;

// The payload's text from `offset` to its zero (or its end), in the host's own bytes: the name
// goes back to the host as it came.
std::string hostText(std::span<const uint8_t> payload, size_t offset)
{
    if (payload.size() <= offset)
        return {};
    const auto begin = payload.begin() + std::ptrdiff_t(offset);
    return std::string(begin, std::find(begin, payload.end(), uint8_t(0)));
}

} // namespace

VideoPeripherals::VideoPeripherals(VideoServices services, terminal::ui::HostPeripherals &rest)
    : m_services(std::move(services)), m_rest(rest)
{
}

VideoPeripherals::~VideoPeripherals()
{
    // The windows go with the map after this body; here only an indicator that is still on has to
    // be switched off.
    if (!m_windows.empty())
        m_services.cameraIndicator(false);
}

CVideoWnd *VideoPeripherals::FindVideoWnd(uint32_t number) const
{
    const auto it = m_windows.find(number);
    // Null means no such number, or an entry whose widget the view has already deleted: the
    // QPointer clears itself while the entry stays in the map.
    return it == m_windows.end() ? nullptr : it->second->wnd.data();
}

void VideoPeripherals::CloseSessionWindows()
{
    if (!m_windows.empty()) {
        m_windows.clear();
        m_services.cameraIndicator(false);
    }
    m_rest.CloseSessionWindows();
}

bool VideoPeripherals::CloseVideoWnd(uint32_t number)
{
    // Erasing runs ~Window, which deletes the widget before the members go, so the source outlives
    // the CVideoWnd that refers to it.
    if (!m_windows.erase(number))
        return false;
    if (m_windows.empty())
        m_services.cameraIndicator(false);
    return true;
}

// Reads 20 bytes: the number at 0, then x, y, width and height in cells at 2, 6, 10 and 14, and
// the driver at 18. A window already open under the number is closed first and stays closed if the
// new one then fails.
bool VideoPeripherals::OpenVideoWnd(std::span<const uint8_t> payload)
{
    const uint32_t number = platform::loadLe16(&payload[0]);
    CloseVideoWnd(number);
    QWidget *view = m_services.view();
    // The user is asked for the camera only when there is one for the host's driver number.
    const uint16_t driver = platform::loadLe16(&payload[18]);
    if (!view || driver >= m_services.deviceNames().size() || !m_services.host.AllowCamera())
        return false;
    const QSize cell = m_services.cellSize();
    // Cells become pixels: 1, 1, 30, 10 with cells of 8 by 16 gives 8, 16, 240, 160. The values
    // are signed, so a window may begin left of or above the view.
    const QRect pixels(int32_t(platform::loadLe32(&payload[2])) * cell.width(),
                       int32_t(platform::loadLe32(&payload[6])) * cell.height(),
                       int32_t(platform::loadLe32(&payload[10])) * cell.width(),
                       int32_t(platform::loadLe32(&payload[14])) * cell.height());
    // The entry joins the map only after Connect succeeds; on failure it is destroyed here with
    // its widget and source.
    auto window = std::make_unique<Window>();
    window->source = m_services.newSource();
    window->wnd = new CVideoWnd(number, *window->source, m_services.host, m_services.captureFolder, pixels, view);
    window->wnd->SetRefSize(cell);
    if (!window->wnd->Connect(driver))
        return false;
    // Tested before the insertion, so only the first window switches the indicator on.
    if (m_windows.empty())
        m_services.cameraIndicator(true);
    m_windows.emplace(number, std::move(window));
    return true;
}

void VideoPeripherals::CellSizeChanged(QSize cell)
{
    for (auto &[number, window] : m_windows)
        if (window->wnd)
            window->wnd->Rescale(cell);
    m_rest.CellSizeChanged(cell);
}

bool VideoPeripherals::Video(int function, std::span<const uint8_t> payload, const std::filesystem::path &)
{
    // The view has grown the payload to the function's fixed part.
    if (function == VideoWnd)
        return OpenVideoWnd(payload);
    const uint32_t number = platform::loadLe16(&payload[0]);
    if (function == VideoClose)
        return CloseVideoWnd(number);
    CVideoWnd *wnd = FindVideoWnd(number);
    if (!wnd)
        return false;
    switch (function) {
    case VideoPvw:
        return wnd->SetPreview(platform::loadLe32(&payload[2]) != 0);
    case VideoHide:
        // Show takes a hide flag, so a nonzero value hides the window.
        wnd->Show(platform::loadLe32(&payload[2]) != 0);
        return true;
    case VideoRate:
        return wnd->SetPreviewRate(platform::loadLe16(&payload[2]));
    case VideoCfg:
    case VideoCompression:
        m_services.showFormats(wnd->Formats());
        return true;
    case VideoCapture:
        return wnd->VideoCapture(hostText(payload, 6), platform::loadLe16(&payload[2]), platform::loadLe16(&payload[4]),
                                 CVideoCapture::Requester::Host);
    default:
        return false;
    }
}

} // namespace video::ui
