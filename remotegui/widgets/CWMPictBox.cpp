/*
 * Shows a surface with a work picture and a committed one, of which only the committed one is
 * painted. Drawing, loading and zooming change the surface and then end in Redraw, which commits
 * and asks Qt for a repaint. Left presses and mouse moves are offered to the owner, and Qt's
 * handling follows only when the owner does not take them.
 */
#include "remotegui/widgets/CWMPictBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "remotegui/pictures/PictureFile.h"
#include "terminal/CWMObj.h"

namespace remotegui {

namespace {
constexpr uint32_t MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10;
}

// The bits add up: the left button with Shift held gives 0x01 | 0x04 = 0x05.
uint32_t MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    uint32_t flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

CWMPictBox::CWMPictBox(QWidget *parent) : QWidget(parent), m_surface(QSize(1, 1))
{
    setObjectName("PictureBox");
    // Without tracking, Qt reports moves only while a button is down.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to cover the whole widget; its white
    // fill does so where the picture does not reach.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CWMPictBox::SetOwnerObj(terminal::CWMObj *owner)
{
    m_owner = owner;
    if (!owner)
        return;
    owner->EnableEvent(terminal::wEVENT_Click, terminal::kEventNoCallback);
    owner->EnableEvent(terminal::wEVENT_Move, terminal::kEventNoCallback);
}

void CWMPictBox::Redraw()
{
    m_surface.Commit();
    update();
}

void CWMPictBox::Draw(const std::function<void(PictSurface &)> &operation)
{
    operation(m_surface);
    Redraw();
}

bool CWMPictBox::LoadPicture(const std::filesystem::path &file, std::string &error)
{
    // The namespace is needed: the bare name would find this method instead of the free function.
    const std::optional<QImage> image = remotegui::LoadPicture(file, palette().color(QPalette::Button), error);
    if (image)
        m_surface.LoadImage(*image);
    // Done after a failed load as well, so earlier uncommitted drawing becomes visible then.
    Redraw();
    return image.has_value();
}

uint16_t CWMPictBox::Zoom(int xl, int yl, uint16_t flags, std::string &error)
{
    const uint16_t result = m_surface.Zoom(xl, yl, flags, error);
    Redraw();
    return result;
}

void CWMPictBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A side of 0 is raised to 1, so a widget of 0 by 40 gets a surface of 1 by 40.
    if (m_surface.size() != size())
        m_surface.Recreate(size().expandedTo(QSize(1, 1)), m_surface.committed(), false);
}

void CWMPictBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, m_surface.committed());
}

void CWMPictBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_owner &&
        m_owner->FireCursorEvent(terminal::wEVENT_Click, MouseKeyFlags(event->buttons(), event->modifiers())))
        return;
    QWidget::mousePressEvent(event);
}

void CWMPictBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_owner && m_owner->FireCursorEvent(terminal::wEVENT_Move, MouseKeyFlags(event->buttons(), event->modifiers())))
        return;
    QWidget::mouseMoveEvent(event);
}

} // namespace remotegui
