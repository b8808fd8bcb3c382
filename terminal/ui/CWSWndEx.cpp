/*
 * Shows green text on black in a window of its own, backed by an off-screen picture. WriteText
 * draws into the picture through the font mapper, and paintEvent only copies it to the screen, so
 * a repaint needs no text. Resizing enlarges the picture when needed, and closing reports to an
 * optional callback.
 */
#include "terminal/ui/CWSWndEx.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPainter>

namespace terminal::ui {

namespace {
constexpr COLORREF kTextGreen = 0x00FF00;
constexpr uint16_t kJustified = 3;
const QColor kBackground(Qt::black);
} // namespace

CWSWndEx::CWSWndEx(const QRect &rect, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_pMapper(std::make_unique<CFontMapper>(static_cast<FontMapperOwner *>(this), false, true, true)),
      m_rcWnd(rect)
{
    // An empty rectangle falls back to the parent's area, then the active window's, then 640 by
    // 384.
    if (m_rcWnd.isEmpty()) {
        const QWidget *area = parent ? parent : QApplication::activeWindow();
        m_rcWnd = area ? area->rect() : QRect(0, 0, 640, 384);
    }
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(m_rcWnd);
    growPicture(m_rcWnd.size());
    show();
}

CWSWndEx::~CWSWndEx() = default;

void CWSWndEx::growPicture(QSize size)
{
    // The picture only grows: shrinking and growing back shows the text again.
    const QSize wanted = size.expandedTo(m_picture.size()).expandedTo(QSize(1, 1));
    // Width and height grow separately: a 640 by 384 picture and a 500 by 400 window make 640 by
    // 400. The 1 by 1 minimum keeps the image from being null.
    if (wanted == m_picture.size())
        return;
    QImage larger(wanted, QImage::Format_RGB32);
    larger.fill(kBackground);
    if (!m_picture.isNull()) {
        QPainter p(&larger);
        p.drawImage(0, 0, m_picture);
    }
    m_picture = std::move(larger);
}

int CWSWndEx::WriteText(std::string_view text)
{
    if (!m_pMapper)
        return 0;
    QPainter painter(&m_picture);
    m_pMapper->SetDC(&painter);
    // The font is chosen once, at the first write, when there is a painter to choose it with.
    if (!m_fontChosen) {
        m_pMapper->SetAttrFont(0, &painter, 80, 24, 0); // the font for 80 columns by 24 rows
        m_fontChosen = true;
    }
    m_pMapper->SetClipRect(0, 0, width(), height(), &painter);
    m_pMapper->SetAlignWord(kJustified);
    m_pMapper->SetTextColor(kTextGreen);
    m_pMapper->SetBkColor(0); // the window's own black
    m_pMapper->OutText({reinterpret_cast<const uint8_t *>(text.data()), text.size()}, &painter);
    m_pMapper->FlushLine(false);
    // The mapper must not keep a pointer to the local painter.
    m_pMapper->SetDC(nullptr);
    update();
    return 1;
}

void CWSWndEx::OnFormatterNextRow()
{
    // Output restarts at the left edge before the mapper moves the position on; if it cannot, the
    // user is told.
    m_xOut = 0;
    m_pMapper->CarriageReturn();
    if (!m_pMapper->NextRow(m_xOut, m_yOut))
        QMessageBox::information(this, windowTitle(), QStringLiteral("Can't go to next row !!"));
}

void CWSWndEx::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    painter.drawImage(0, 0, m_picture);
}

void CWSWndEx::resizeEvent(QResizeEvent *)
{
    growPicture(size());
    update();
}

void CWSWndEx::closeEvent(QCloseEvent *event)
{
    m_bClosing = true;
    event->accept();
    // Queued, so the callback runs after this handler has returned. If the window is destroyed
    // first, Qt drops the call.
    if (m_onClosed)
        QMetaObject::invokeMethod(this, [this] { m_onClosed(this); }, Qt::QueuedConnection);
}

} // namespace terminal::ui
