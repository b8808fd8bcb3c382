// The image window; see CImgWnd.h.
#include "print/image/ui/CImgWnd.h"

#include "print/image/ImageStrings.h"
#include "print/image/PictureFile.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>


namespace print::ui {

namespace {

// One layout at a time program-wide: a layout that resizes its window would come back here
// from the window's own resize event.
bool g_bInLayout = false;

// These values are part of what ImageWindowHost::ReportMouseEvent promises its implementers, so
// they change only together with that interface.
constexpr int kButtonLeft = 0, kButtonRight = 2, kButtonMove = 128;
constexpr int kEventMove = 0, kEventDown = 1, kEventUp = 2, kEventDoubleClick = 4;

// Any button but the right one counts as left, the middle button included.
int buttonCode(Qt::MouseButton button) { return button == Qt::RightButton ? kButtonRight : kButtonLeft; }

} // namespace

CImgWnd::CImgWnd(ImageWindowHost &host, const Request &request) : QWidget(nullptr), m_host(host)
{
    // Qt no longer erases the background with this attribute, so paintEvent has to fill the whole
    // window itself, border included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    OpenImage(request);
}

CImgWnd::~CImgWnd() { StopFilm(); }

// The host stops the film before the area it draws in is deleted. Deleting the area also clears
// the QPointer, so a second call, or one without a film, does nothing.
void CImgWnd::StopFilm()
{
    if (m_nFilm)
        m_host.StopFilm(m_nFilm);
    m_nFilm = 0;
    delete m_filmArea.data(); // with the last picture of a film that ended
    m_filmSize = QSize();
}

// A window can be reused for another picture: the old film, image and tie to the former target go
// first, then the request is copied into the members that Load and the layout read. When loading
// fails the old picture is already gone, and HasContent() tells the owner so.
bool CImgWnd::OpenImage(const Request &request)
{
    StopFilm();
    m_image.Clear();
    m_strFileName.clear();
    if (m_target) {
        m_target->removeEventFilter(this);
        hide(); // the picture box shows its own black again
    }
    m_target = request.target;
    m_bCaption = request.caption;
    m_bResizable = request.resizable;
    m_nNumber = request.number;
    m_hostName = request.hostName;
    m_options = ImgOptions::Decode(request.options);
    // With no size, fit or centring asked for, nothing else would decide how large the picture is,
    // so it takes its natural size and RecalcLayout fits the window to it.
    if (request.width == 0 && request.height == 0 && !m_options.AnyFit() && !m_options.centreH && !m_options.centreV)
        m_options.natural = true;
    if (!m_target) {
        if (parentWidget() != request.parent)
            setParent(request.parent);
    }
    return Load(request.fileName, request.x, request.y, request.width, request.height, false, 0);
}

// Tries the file as a picture first and, unless printing, as a film through OpenMedia. A missing
// or empty file is reported at once and reaches neither. When printing, no window is shown and the
// layout gets keepPosition, which keeps RecalcLayout from resizing a window.
bool CImgWnd::Load(const std::filesystem::path &fileName, int x, int y, int width, int height, bool printing,
                   int rotation)
{
    // The host's program knows its file by the host's name; the copy here is where to look.
    const std::string named = m_hostName.empty() ? fileName.string() : m_hostName;
    const std::string copy = m_hostName.empty() ? std::string() : "The copy on this PC: " + fileName.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec) || std::filesystem::file_size(fileName, ec) == 0) {
        m_host.ShowMessage(kImageMissing, named, copy);
        return false;
    }
    std::string error;
    CDib picture;
    if (!LoadAnyPicture(fileName, picture, error)) {
        error.clear(); // the media layer's reason is the one told
        if (!printing && OpenMedia(fileName, x, y, width, height, error))
            return true;
        // At least one of the two texts is empty in the first case, so joining them needs no line
        // break.
        m_host.ShowMessage(kImageUnreadable, named, error.empty() || copy.empty() ? error + copy : error + "\n" + copy);
        return false;
    }
    m_image = std::move(picture);
    m_strFileName = fileName;
    if (!SetImageRect(x, y, width, height, rotation))
        return false;
    bool resize = width == 0 || height == 0;
    if (!printing) {
        ShowWindow(x, y, width, height);
        resize = true;
    }
    RecalcLayout(resize, printing);
    if (!printing)
        update();
    return true;
}

// The window is shown before the film starts, because the host needs a living widget to play in.
// Until m_filmSize is set, ContentSize() is empty and resize events leave the layout alone. On
// failure the area is deleted and the window hidden, so HasContent() is false, and `error` goes
// back to Load for its message.
bool CImgWnd::OpenMedia(const std::filesystem::path &fileName, int x, int y, int width, int height,
                        std::string &error)
{
    // Sound without a picture still gets a window, of a common size where none was asked for.
    constexpr QSize kNoPicture(320, 240);
    m_imageRect = QRect(x, y, width, height);
    m_strFileName = fileName;
    ShowWindow(x, y, width, height);
    // The film plays in an area of its own, laid out as a picture would be; clicks go through it.
    m_filmArea = new QWidget(this);
    m_filmArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_filmArea->setGeometry(contentsRect());
    m_filmArea->show();
    const std::optional<uint32_t> film = m_host.PlayFilm(*m_filmArea, fileName, m_options.mediaFlags, error);
    if (!film) {
        delete m_filmArea.data();
        hide();
        m_strFileName.clear();
        return false;
    }
    m_nFilm = *film;
    m_filmSize = m_host.FilmSize(m_nFilm);
    if (m_filmSize.isEmpty())
        m_filmSize = kNoPicture;
    const ImgPlacement placed = PlaceImage(m_options, x, y, width, height, m_filmSize);
    m_imageRect = placed.rect;
    m_imageSize = placed.size;
    RecalcLayout(true, false);
    return true;
}

QSize CImgWnd::ContentSize() const
{
    if (m_filmArea)
        return m_filmSize;
    QSize picture;
    m_image.GetSize(&picture);
    return picture;
}

void CImgWnd::PlaceFilmArea()
{
    // m_imageRect is relative to the contents area, while a child's geometry counts from the
    // window's corner, so the border is added here as in paintEvent.
    if (m_filmArea)
        m_filmArea->setGeometry(m_imageRect.translated(contentsRect().topLeft())); // the window crops it
}

void CImgWnd::ShowWindow(int x, int y, int width, int height)
{
    if (!m_target) {
        PlaceOwnWindow(x, y, width, height);
        return;
    }
    // Inside a target the window is a child that covers it fully. The event filter keeps it so
    // when the target is resized later; OpenImage removes the filter again.
    setParent(m_target);
    setGeometry(m_target->rect());
    m_target->installEventFilter(this);
    show();
}

void CImgWnd::PlaceOwnWindow(int x, int y, int width, int height)
{
    Qt::WindowFlags flags = m_bCaption ? Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                       : Qt::Widget;
    if (m_bCaption && !m_bResizable)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    // Changing the flags hides a widget in Qt, so show() has to come after this.
    setWindowFlags(flags);
    if (m_bCaption)
        setWindowTitle(QString::fromStdString(m_hostName.empty() ? m_strFileName.filename().string() : m_hostName));
    // A window of its own over the terminal shows a one-pixel border around the picture.
    const int border = m_bCaption ? 0 : 1;
    setContentsMargins(border, border, border, border);
    setMouseTracking(true);
    // The border lies outside the requested place: 200 x 80 at (100, 50) without a caption becomes
    // 202 x 82 at (99, 49), and the contents area is exactly what was asked for.
    setGeometry(QRect(x - border, y - border, width + 2 * border, height + 2 * border));
    show();
}

bool CImgWnd::SetImageRect(int x, int y, int width, int height, int rotation)
{
    if (m_image.IsEmpty())
        return false;
    if (rotation != 0)
        m_image.Rotate(rotation);
    // The size is read after the rotation, so the placement works with the picture as it will be
    // drawn.
    QSize picture;
    m_image.GetSize(&picture);
    const ImgPlacement placed = PlaceImage(m_options, x, y, width, height, picture);
    m_imageRect = placed.rect;
    m_imageSize = placed.size;
    return true;
}

// Lays out the picture or film inside the contents area and, for natural size, resizes the window
// around it. That resize comes back through resizeEvent while g_bInLayout is set and returns at
// once, so each path past the guard must reset the flag.
void CImgWnd::RecalcLayout(bool resize, bool keepPosition)
{
    const QSize picture = ContentSize();
    if (g_bInLayout || picture.isEmpty())
        return;
    g_bInLayout = true;
    const QRect area(QPoint(0, 0), contentsRect().size());
    const ImgLayout layout = LayOutImage(m_options, picture, area, m_imageRect, resize, keepPosition);
    m_imageRect = layout.image;
    if (!keepPosition && m_options.natural && layout.windowClient.isValid()) {
        const QMargins m = contentsMargins();
        QWidget *window = m_target ? m_target.data() : this;
        // An own window grows by its margins, so that its contents area gets the size the layout
        // asked for; a target is resized without them.
        window->resize(layout.windowClient.grownBy(m_target ? QMargins() : m));
        if (m_target)
            setGeometry(m_target->rect());
    }
    PlaceFilmArea();
    g_bInLayout = false;
}

bool CImgWnd::Redraw()
{
    if (m_image.IsEmpty())
        return false;
    RecalcLayout(false, false);
    update();
    return true;
}

bool CImgWnd::RotateImage(int degrees)
{
    if (!m_image.Rotate(degrees))
        return false;
    update();
    return true;
}

// Moves the picture to a new terminal cell size, with m_refSize as the size the present rectangle
// belongs to. When the change comes from the target, its own resize has already led to a new
// layout, and only the reference is updated before the redraw.
bool CImgWnd::Rescale(QSize cell, bool fromTarget)
{
    if (!(fromTarget && m_target)) {
        const QRect scaled = RescaleRect(m_imageRect, m_refSize, cell);
        if (scaled != m_imageRect && !m_target) {
            const QMargins m = contentsMargins();
            // Only the contents are scaled; the border keeps its width. The resize event may lay
            // out the old rectangle, which is why m_imageRect is set after this call.
            setGeometry(RescaleRect(geometry().marginsRemoved(m), m_refSize, cell).marginsAdded(m));
        }
        m_imageRect = scaled;
    }
    m_refSize = cell;
    if (m_filmArea) {
        PlaceFilmArea();
        return true;
    }
    return Redraw();
}

void CImgWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect client = contentsRect();
    const QRect picture = m_imageRect.translated(client.topLeft());
    painter.setClipRect(client);
    painter.fillRect(client, m_background);
    if (!m_bClosing)
        m_image.Stretch(painter, picture.x(), picture.y(), picture.width(), picture.height());
    // The border lies outside the contents area and would be clipped away.
    painter.setClipping(false);
    if (client != rect()) {
        painter.setPen(Qt::gray);
        // A one-pixel pen draws a rectangle's right and bottom edges one pixel further out, so the
        // size is reduced to keep them inside the window.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CImgWnd::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RecalcLayout(false, false);
    update();
}

bool CImgWnd::eventFilter(QObject *watched, QEvent *event)
{
    // This resize leads on to resizeEvent and a new layout. The event is only watched, so the
    // target still handles it.
    if (watched == m_target && event->type() == QEvent::Resize)
        setGeometry(m_target->rect());
    return QWidget::eventFilter(watched, event);
}

void CImgWnd::closeEvent(QCloseEvent *event)
{
    // From here on paintEvent draws the background alone. The owner deletes the window later, not
    // inside this call.
    m_bClosing = true;
    m_host.ImageWindowClosed(this);
    event->accept();
}

// Reports only when the window is a direct child of the host's mouse target, which mapTo also
// needs to convert the position. Otherwise it returns false and the caller hands the event to
// QWidget.
bool CImgWnd::ForwardMouse(QMouseEvent *event, int button, int kind)
{
    QWidget *view = m_host.MouseTarget();
    if (!view || parentWidget() != view)
        return false;
    m_host.ReportMouseEvent(event->modifiers(), mapTo(view, event->position().toPoint()), button, kind);
    event->accept();
    return true;
}

void CImgWnd::mousePressEvent(QMouseEvent *event)
{
    if (!ForwardMouse(event, buttonCode(event->button()), kEventDown))
        QWidget::mousePressEvent(event);
}

void CImgWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (!ForwardMouse(event, buttonCode(event->button()), kEventUp))
        QWidget::mouseReleaseEvent(event);
}

void CImgWnd::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!ForwardMouse(event, buttonCode(event->button()), kEventDoubleClick))
        QWidget::mouseDoubleClickEvent(event);
}

void CImgWnd::mouseMoveEvent(QMouseEvent *event)
{
    if (!ForwardMouse(event, kButtonMove, kEventMove))
        QWidget::mouseMoveEvent(event);
}

} // namespace print::ui
