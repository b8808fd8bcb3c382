// The video window; see CVideoWnd.h.
#include "print/video/ui/CVideoWnd.h"

#include "print/image/ImageLayout.h"

#include <QPainter>

namespace video::ui {

CVideoWnd::CVideoWnd(uint32_t number, VideoSource &source, CaptureHost &host, const std::filesystem::path &captureFolder,
                     QRect rect, QWidget *parent)
    : QWidget(parent), m_nNumber(number), m_source(source), m_capture(source, host, captureFolder)
{
    setObjectName("ORVEXWS_VIDEO_WND");
    // Qt then leaves the background unerased, so paintEvent has to cover the whole rectangle, as
    // both its branches do.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(rect);
    connect(&m_preview, &QTimer::timeout, this, &CVideoWnd::NextFrame);
    show();
}

bool CVideoWnd::Connect(unsigned driver)
{
    if (!m_capture.Connect(driver))
        return false;
    m_preview.start(int(m_capture.GetPreviewRate()));
    // The first picture is fetched at once rather than one timer interval later.
    NextFrame();
    return true;
}

bool CVideoWnd::SetPreview(bool on)
{
    // A request for the state already held does not touch the timer, so after a stored frame has
    // stopped it, switching on alone does not restart it while Preview still reads on.
    if (on == m_capture.Preview())
        return true;
    if (!m_capture.SetPreview(on))
        return false;
    if (on)
        m_preview.start(int(m_capture.GetPreviewRate()));
    else
        m_preview.stop();
    return true;
}

bool CVideoWnd::SetPreviewRate(unsigned ms)
{
    m_capture.SetPreviewRate(ms);
    // A running timer is restarted with the new interval; a stopped one stays stopped, so a new
    // rate cannot set a still picture moving.
    if (m_preview.isActive())
        m_preview.start(int(m_capture.GetPreviewRate()));
    return true;
}

bool CVideoWnd::VideoCapture(const std::string &fileName, uint16_t flags, uint16_t value,
                             CVideoCapture::Requester from)
{
    // A stored frame stands still in the window until the preview is switched off and on.
    const bool stored = m_capture.VideoCapture(fileName, flags, value, from);
    if (!(flags & (CVideoCapture::kAddFrame | CVideoCapture::kCloseFilm | CVideoCapture::kRecord)))
        m_preview.stop();
    return stored;
}

bool CVideoWnd::Rescale(QSize cell)
{
    const QRect scaled = print::RescaleRect(geometry(), m_refSize, cell);
    if (scaled != geometry())
        setGeometry(scaled);
    // m_refSize is the cell size the present geometry belongs to. A size with a zero side is not
    // kept, or the next rescale would start from it.
    if (m_refSize.width() && m_refSize.height() && cell.width() && cell.height())
        m_refSize = cell;
    return true;
}

void CVideoWnd::NextFrame()
{
    m_frame = m_source.CurrentFrame();
    update();
}

void CVideoWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_frame.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), m_frame); // scaled to the window
}

std::string VideoDriverList(const std::vector<std::string> &names)
{
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string name = names[i];
        // The comparison is unsigned so that bytes from 0x80 up are kept where char is signed. The
        // names "Cam, A" and "" give "0:Cam; A,1:," and the carriage return, so a nameless device
        // keeps its number.
        for (char &c : name)
            if (static_cast<unsigned char>(c) < ' ')
                c = ' ';
            else if (c == ',')
                c = ';';
        list += std::to_string(i) + ":" + name + ",";
    }
    return list + "\r";
}

} // namespace video::ui
