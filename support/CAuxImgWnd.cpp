// The picture window; see CAuxImgWnd.h.
#include "support/CAuxImgWnd.h"

#include "picvert/picvert.h"
#include "platform/bytes.h"
#include "platform/paths.h"
#include "support/CAuxDib.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Larger JPEG files are not start-up pictures; the decoder takes 32-bit counts anyway.
constexpr uint64_t kMaxJpegBytes = 256u << 20;

} // namespace

CAuxImgWnd::~CAuxImgWnd()
{
    FreeJpegResources();
}

void CAuxImgWnd::FreeJpegResources()
{
    std::free(m_pBmp);
    m_pBmp = nullptr;
    m_dwBmpSize = 0;
}

bool CAuxImgWnd::Show_JPEG_Logo(std::string_view jpegFile, bool topmost)
{
    FreeJpegResources();
    if (!JPEG_2_Mem(jpegFile, &m_pBmp, &m_dwBmpSize))
        return false;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize desk = screen ? screen->geometry().size() : QSize(640, 480);
    const int width = int32_t(platform::loadLe32(m_pBmp + 18));
    const int height = std::abs(int32_t(platform::loadLe32(m_pBmp + 22)));
    const int left = (desk.width() - width) / 2;
    const int top = (desk.height() - height) / 2;
    if (!CreateImgWnd(QRect(QPoint(left, top), QPoint(desk.width() - left - 1, desk.height() - top - 1)), topmost))
        return false;
    CAuxDib dib;
    const bool attached = dib.Attach(m_pBmp, m_dwBmpSize);
    m_pBmp = nullptr; // the dib owns (or has freed) it now
    m_dwBmpSize = 0;
    return attached && ShowBitmap(dib);
}

bool CAuxImgWnd::CreateImgWnd(const QRect &rect, bool topmost)
{
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (topmost)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setCursor(Qt::BusyCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(rect);
    show();
    return Setup(false);
}

bool CAuxImgWnd::Setup(bool fill)
{
    const QSize client = size();
    QImage current = grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (fill || current.size() != client) {
        current = QImage(client, QImage::Format_RGB32);
        current.fill(Qt::white);
    }
    m_memImage = current;
    m_updImage = current;
    return !m_memImage.isNull() && !m_updImage.isNull();
}

bool CAuxImgWnd::ShowBitmap(const CAuxDib &dib)
{
    {
        QPainter painter(&m_updImage);
        dib.Draw(painter, 0, 0);
    }
    cwRefresh();
    return true;
}

void CAuxImgWnd::TextOutA(int x, int y, std::string_view text)
{
    {
        QPainter painter(&m_updImage);
        painter.setFont(m_font);
        painter.setPen(m_textColour);
        painter.setBackgroundMode(m_nBkMode == 2 ? Qt::OpaqueMode : Qt::TransparentMode);
        painter.setBackground(Qt::white);
        const QFontMetrics metrics(m_font);
        painter.drawText(x, y + metrics.ascent(), QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    cwRefresh();
}

bool CAuxImgWnd::cwRefresh()
{
    if (m_updImage.isNull())
        return false;
    m_memImage = m_updImage; // later paints show what was drawn
    update();
    return true;
}

int CAuxImgWnd::SetBkMode(int mode)
{
    return std::exchange(m_nBkMode, mode);
}

QColor CAuxImgWnd::SetTextColor(const QColor &colour)
{
    return std::exchange(m_textColour, colour);
}

QFont CAuxImgWnd::SelectObject(const QFont &font)
{
    return std::exchange(m_font, font);
}

void CAuxImgWnd::StartTimer(unsigned ms)
{
    if (!m_pfnTimer)
        return;
    m_timer.disconnect();
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { m_pfnTimer(this, 1); });
    m_timer.start(int(ms));
}

void CAuxImgWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_memImage.isNull())
        painter.drawImage(0, 0, m_memImage);
}

void CAuxImgWnd::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    SetTimer();
}

bool CAuxImgWnd::JPEG_2_Mem(std::string_view jpegFile, uint8_t **out, uint32_t *size)
{
    if (!out || !size || jpegFile.empty())
        return false;
    std::filesystem::path path{std::string(jpegFile)};
    if (jpegFile.find('/') == std::string_view::npos)
        path = platform::paths::programDir() / path;
    std::error_code error;
    const uint64_t length = std::filesystem::file_size(path, error);
    if (error || length == 0 || length > kMaxJpegBytes)
        return false;
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes(length);
    if (!file.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(length)))
        return false;
    return JPEG_2_Mem(bytes.data(), uint32_t(length), out, size);
}

bool CAuxImgWnd::JPEG_2_Mem(const uint8_t *jpeg, uint32_t count, uint8_t **out, uint32_t *size)
{
    if (!out || !size || !jpeg || count == 0 || count > kMaxJpegBytes)
        return false;
    const int32_t needed = BmpSize(jpeg, 24, int32_t(count));
    if (needed <= 0)
        return false;
    auto *buffer = static_cast<uint8_t *>(std::calloc(size_t(needed), 1));
    if (!buffer)
        return false;
    int32_t made = 0;
    if (Jpg2Bmp(nullptr, jpeg, 24, int32_t(count), nullptr, buffer, needed, &made) != 0) {
        std::free(buffer);
        return false;
    }
    *out = buffer;
    *size = uint32_t(made);
    return true;
}
