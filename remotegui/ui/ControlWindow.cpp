/*
 * Turns the calls made on a window object's window into calls on a Qt widget. A call first checks
 * that the widget still exists, then goes either straight to it (place, visibility, scroll bars)
 * or to the HostControl behind it, which knows the particular kind of control. Texts and colours
 * are converted on the way, since the caller's side uses ANSI bytes and packed colour numbers,
 * Qt's side QString and QColor. With the widget gone, setters do nothing or report failure and
 * getters give an empty or neutral answer.
 */
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFrame>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

#include "designer/ui/QtFormFontMetrics.h"
#include "platform/codepage.h"
#include "remotegui/FrameInsets.h"
#include "remotegui/ui/DebugView.h"
#include "remotegui/ui/HostControl.h"
#include "remotegui/ui/PointerCursor.h"

namespace remotegui::ui {

namespace {
// Without a screen: the largest window X11 takes (its sizes are 16-bit signed).
constexpr int kMaxWindowPixels = 32767;
} // namespace

QString FromAnsi(const std::string &ansi) { return QString::fromStdString(platform::codepage::ansiToUtf8(ansi)); }
std::string ToAnsi(const QString &text) { return platform::codepage::utf8ToAnsi(text.toStdString()); }
// The lowest byte is red, then green, then blue, and the top byte is dropped: 0x00FF8040 gives red
// 0x40 (64), green 0x80 (128) and blue 0xFF (255).
QColor FromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

QWidget *WidgetOf(const terminal::CWMObj *obj)
{
    // The cast gives null for an object without a window and for a window of another class, and
    // control() gives null once the widget is deleted; these cases come out as one null.
    auto *host = obj ? dynamic_cast<const ControlWindow *>(obj->GetWnd()) : nullptr;
    HostControl *control = host ? host->control() : nullptr;
    return control ? control->widget() : nullptr;
}

ControlWindow::ControlWindow(HostControl &control) : m_control(&control), m_widget(control.widget()) {}

// The weak pointer is null if Qt or destroyWithInnerWindows has already deleted the widget, and
// deleting null does nothing, so the widget is not deleted twice.
ControlWindow::~ControlWindow() { delete m_widget.data(); }

terminal::WindowKind ControlWindow::kind() const
{
    return m_widget ? m_control->controlKind() : terminal::WindowKind::Other;
}

bool ControlWindow::isEnabled() const { return m_widget && m_widget->isEnabled(); }

void ControlWindow::setEnabled(bool on)
{
    if (m_widget)
        m_widget->setEnabled(on);
}

void ControlWindow::show(bool shown)
{
    if (m_widget)
        m_widget->setVisible(shown);
}

void ControlWindow::raise()
{
    if (!m_widget)
        return;
    m_widget->raise();
    if (topLevel())
        m_widget->activateWindow();
}

bool ControlWindow::setFocus()
{
    if (!m_widget)
        return false;
    QWidget *target = m_control->focusTarget();
    // Qt hands the keyboard focus to a widget only in the active window, so a form is activated
    // before its target asks for the focus.
    if (topLevel())
        m_widget->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
    // False can also mean not yet: the window system may carry out the activation later, and Qt
    // then gives the focus to the widget that asked for it.
    return target->hasFocus() || QApplication::focusWidget() == target;
}

bool ControlWindow::hasFocus() const { return m_widget && m_control->focusTarget()->hasFocus(); }

std::string ControlWindow::text() const { return m_widget ? ToAnsi(m_control->controlText()) : std::string(); }

std::optional<terminal::CellRect> ControlWindow::screenRect() const
{
    if (!m_widget)
        return std::nullopt;
    // The rectangle starts at the widget's own area, without a window frame, and its right and
    // bottom lie just outside: 80 by 20 pixels at (100, 50) give 100, 50, 180, 70.
    const QPoint at = m_widget->mapToGlobal(QPoint(0, 0));
    return terminal::CellRect{at.x(), at.y(), at.x() + m_widget->width(), at.y() + m_widget->height()};
}

void ControlWindow::move(int x, int y)
{
    if (m_widget)
        m_widget->move(x, y);
}

void ControlWindow::place(const terminal::CellRect &p)
{
    if (!m_widget)
        return;
    if (topLevel()) {
        // The host's rectangle is the whole window; the frame around the client is fixed.
        constexpr int side = FrameMetrics::kDialogFrame + FrameMetrics::kBorder;
        // A form's place is relative to its parent widget, but Qt positions a window on the
        // desktop, hence the mapping; without a parent the numbers are taken as desktop
        // coordinates.
        QPoint at(p.left, p.top);
        if (QWidget *view = m_widget->parentWidget())
            at = view->mapToGlobal(at);
        // For a window Qt's move() counts the frame in and resize() does not, so the frame is
        // taken off the size below but not off the position.
        m_widget->move(at);
        // No window is larger than the screens show (as the desktop's own rule for windows
        // has it): the pixels of a larger one would only take memory.
        const QSize most = m_widget->screen() ? m_widget->screen()->virtualSize() : QSize(kMaxWindowPixels, kMaxWindowPixels);
        // Two sides and the caption come off the outer size: with a side of 4 and a caption of 20,
        // a 300 by 200 window would get a 292 by 172 client. At least one pixel is left, and the
        // inner max keeps the upper limit from falling below the lower one, which std::clamp does
        // not allow.
        m_widget->resize(std::clamp(p.right - p.left - 2 * side, 1, std::max(1, most.width())),
                         std::clamp(p.bottom - p.top - FrameMetrics::kCaption - 2 * side, 1, std::max(1, most.height())));
        return;
    }
    // A control is no larger than the screens either (a picture box keeps two pictures of its size).
    const QSize most = m_widget->screen() ? m_widget->screen()->virtualSize() : QSize(kMaxWindowPixels, kMaxWindowPixels);
    // A control has no frame to take off and stays in its parent's coordinates. Unlike a form it
    // may shrink to nothing: a rectangle from left 50 to right 40 has the width -10, which becomes
    // 0.
    m_widget->setGeometry(p.left, p.top, std::clamp(p.right - p.left, 0, std::max(0, most.width())),
                          std::clamp(p.bottom - p.top, 0, std::max(0, most.height())));
}

int ControlWindow::checkState() const { return m_widget ? m_control->checkState() : 0; }

void ControlWindow::setChecked(bool on)
{
    if (m_widget)
        m_control->setChecked(on);
}

void ControlWindow::postClick()
{
    if (m_widget)
        m_control->postClick();
}

std::optional<int> ControlWindow::defaultButton() const
{
    return m_widget ? m_control->defaultButton() : std::nullopt;
}

void ControlWindow::setDefaultButton(int wnr)
{
    if (m_widget)
        m_control->setDefaultButton(wnr);
}

terminal::CWSWnd *ControlWindow::terminalWindow() { return m_widget ? m_control->terminalWindow() : nullptr; }

void ControlWindow::setFrameStyle(int code)
{
    if (m_widget)
        m_control->setFrameCode(code);
}

// Both positions come before both totals here, whereas setScrollBars takes position and total by
// direction; with four numbers of one type a mix-up still compiles.
bool ControlWindow::setScrollState(uint16_t hPos, uint16_t vPos, uint16_t hTotal, uint16_t vTotal)
{
    return m_widget && m_control->setScrollState(hPos, vPos, hTotal, vTotal);
}

bool ControlWindow::setFont(const std::string &face, int height)
{
    // FormFont can come back empty, and the widget then keeps its font. A font goes to the control
    // rather than to the widget, because a form also has to keep it for controls made later.
    const std::optional<QFont> font = designer::ui::QtFormFontMetrics::FormFont(face, height);
    if (!m_widget || !font)
        return false;
    m_control->setHostFont(*font);
    return true;
}

void ControlWindow::setText(const std::string &ansi)
{
    if (m_widget)
        m_control->setControlText(FromAnsi(ansi));
}


bool ControlWindow::setTextColor(uint32_t c) { return m_widget && m_control->setTextColor(FromColorRef(c)); }

bool ControlWindow::setBackColor(uint32_t c) { return m_widget && m_control->setBackColor(FromColorRef(c)); }

void ControlWindow::setBorder(bool on)
{
    if (auto *frame = qobject_cast<QFrame *>(m_widget.data()))
        frame->setFrameStyle(on ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
}

void ControlWindow::setScrollBars(uint16_t hPos, uint16_t hTotal, uint16_t vPos, uint16_t vTotal)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(m_widget.data());
    if (!area)
        return;
    // The range is set before the value, because a scroll bar forces its value into the range it
    // has at that moment. The page step is a tenth of the total, at least 1: a total of 250 gives
    // 25, a total of 5 gives 0 and so 1.
    auto set = [](QScrollBar *bar, uint16_t pos, uint16_t total) {
        bar->setRange(0, total);
        bar->setPageStep(std::max(1, total / 10));
        bar->setValue(pos);
        bar->setEnabled(true);
    };
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    set(area->horizontalScrollBar(), hPos, hTotal);
    set(area->verticalScrollBar(), vPos, vTotal);
}

void ControlWindow::showStatusText(const std::string &ansi)
{
    if (m_widget)
        m_control->showStatusText(FromAnsi(ansi));
}

std::optional<int> ControlWindow::setTextBoxStyle(uint16_t flags, int limit)
{
    return m_widget ? m_control->setTextBoxStyle(flags, limit) : std::nullopt;
}

std::optional<int32_t> ControlWindow::setProgressProperty(int property, int32_t value)
{
    return m_widget ? m_control->setProgressProperty(property, value) : std::nullopt;
}

std::optional<int32_t> ControlWindow::progressProperty(int property) const
{
    return m_widget ? m_control->progressProperty(property) : std::nullopt;
}

std::optional<int32_t> ControlWindow::setListProperty(int property, int32_t value)
{
    return m_widget ? m_control->setListProperty(property, value) : std::nullopt;
}

std::optional<int32_t> ControlWindow::listProperty(int property) const
{
    return m_widget ? m_control->listProperty(property) : std::nullopt;
}

std::optional<int> ControlWindow::loadPicture(const std::filesystem::path &file, int kind)
{
    return m_widget ? m_control->loadPicture(file, kind) : std::nullopt;
}

std::optional<int> ControlWindow::drawPicture(const PictureDrawing &drawing)
{
    return m_widget ? m_control->drawPicture(drawing) : std::nullopt;
}

std::optional<uint16_t> ControlWindow::zoomPicture(int xl, int yl, uint16_t flags, std::string &error)
{
    return m_widget ? m_control->zoomPicture(xl, yl, flags, error) : std::nullopt;
}

namespace {
HostControl *ControlOf(HostWindow *window)
{
    // Null for a null window, a window of another class or one whose widget is gone. attachMenuTo
    // and setImageList pass that null on, so a control that overrides them has to handle it.
    auto *w = dynamic_cast<ControlWindow *>(window);
    return w ? w->control() : nullptr;
}
} // namespace

bool ControlWindow::attachMenuTo(HostWindow *target) { return control() && m_control->attachMenuTo(ControlOf(target)); }

bool ControlWindow::trackContextMenu(int x, int y, bool hostListens)
{
    return control() && m_control->trackContextMenu(x, y, hostListens);
}

bool ControlWindow::setImageList(HostWindow *imageList)
{
    return control() && m_control->setImageList(ControlOf(imageList));
}

bool ControlWindow::setParentWindow(HostWindow *form)
{
    auto *target = dynamic_cast<ControlWindow *>(form);
    if (!m_widget || !target || !target->m_widget || topLevel())
        return false;
    // The place is read on the desktop before the change, because setParent() puts the widget at
    // (0, 0) of the new parent and hides it; hence also the move() and show() after it. A control
    // at desktop (300, 200) in a form whose area starts at (250, 150) ends at (50, 50).
    const QPoint at = target->m_widget->mapFromGlobal(m_widget->mapToGlobal(QPoint(0, 0)));
    m_widget->setParent(target->m_widget);
    m_widget->move(at);
    m_widget->show();
    return true;
}

const ItemList *ControlWindow::itemList() const { return control() ? m_control->itemList() : nullptr; }

std::optional<int> ControlWindow::setItemList(ItemList list)
{
    return control() ? m_control->setItemList(std::move(list)) : std::nullopt;
}

std::optional<int> ControlWindow::storeItem(size_t index, std::optional<HostItem> item)
{
    if (!control())
        return std::nullopt;
    // The control gets the item by reference and leaves it alone when it answers empty; only then
    // is it moved on to the base class, so it must not be moved any earlier.
    if (const std::optional<int> stored = m_control->storeItem(index, item))
        return stored;
    return HostWindow::storeItem(index, std::move(item));
}

std::optional<std::pair<int, int>> ControlWindow::listSelection() const
{
    return control() ? m_control->listSelection() : std::nullopt;
}

bool ControlWindow::setListSelection(int index) { return control() && m_control->setListSelection(index); }

std::optional<std::string> ControlWindow::itemText(int index) const
{
    const std::optional<QString> text = control() ? m_control->entryText(index) : std::nullopt;
    return text ? std::optional(ToAnsi(*text)) : std::nullopt;
}

std::optional<int32_t> ControlWindow::setSpinProperty(int property, int32_t value)
{
    return m_widget ? m_control->setSpinProperty(property, value) : std::nullopt;
}

std::optional<int32_t> ControlWindow::spinProperty(int property) const
{
    return m_widget ? m_control->spinProperty(property) : std::nullopt;
}

std::optional<int> ControlWindow::initSpin(const SpinRecord &record)
{
    return control() ? m_control->initSpin(record) : std::nullopt;
}

std::optional<int> ControlWindow::showState() const
{
    if (!topLevel())
        return std::nullopt;
    // Minimised is tested first: Qt can hold both states at once for a maximised window that was
    // minimised, and 2 is then the answer.
    return m_widget->isMinimized() ? 2 : m_widget->isMaximized() ? 3 : 0;
}

bool ControlWindow::setShowState(int state)
{
    if (!topLevel())
        return false;
    if (state == 2)
        m_widget->showMinimized();
    else if (state == 3)
        m_widget->showMaximized();
    else
        m_widget->showNormal();
    return true;
}

std::optional<int> ControlWindow::alignment() const { return control() ? m_control->alignment() : std::nullopt; }

bool ControlWindow::setAlignment(int index) { return control() && m_control->setAlignment(index); }

std::optional<std::pair<int, int>> ControlWindow::caret() const
{
    return control() ? m_control->caret() : std::nullopt;
}

bool ControlWindow::setCaret(std::optional<int> column, std::optional<int> line)
{
    return control() && m_control->setCaret(column, line);
}

std::optional<int> ControlWindow::scrollPosition(bool vertical) const
{
    auto *area = qobject_cast<QAbstractScrollArea *>(m_widget.data());
    if (!area)
        return std::nullopt;
    return (vertical ? area->verticalScrollBar() : area->horizontalScrollBar())->value();
}

std::optional<terminal::ObjWindow::ScrollBarState> ControlWindow::scrollBar(bool vertical) const
{
    auto *area = qobject_cast<QAbstractScrollArea *>(m_widget.data());
    if (!area)
        return std::nullopt;
    const QScrollBar *bar = vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
    return ScrollBarState{bar->value(), bar->minimum(), bar->maximum(), bar->pageStep()};
}

bool ControlWindow::setScrollPosition(bool vertical, int position)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(m_widget.data());
    if (!area)
        return false;
    (vertical ? area->verticalScrollBar() : area->horizontalScrollBar())->setValue(position);
    // True says there is a scroll area, not that the position was reached: the bar limits a value
    // outside its range.
    return true;
}

bool ControlWindow::setButtonIcon(const std::filesystem::path &iconFile)
{
    return control() && m_control->setButtonIcon(iconFile);
}

std::optional<int> ControlWindow::buttonIconAlignment() const
{
    return control() ? m_control->buttonIconAlignment() : std::nullopt;
}

bool ControlWindow::setButtonIconAlignment(int alignment)
{
    return control() && m_control->setButtonIconAlignment(alignment);
}

std::optional<int> ControlWindow::browseKind() const { return control() ? m_control->browseKind() : std::nullopt; }

bool ControlWindow::setBrowseKind(int kind) { return control() && m_control->setBrowseKind(kind); }

bool ControlWindow::setEditFont(const std::optional<terminal::LogFont> &font)
{
    return control() && m_control->setEditFont(font);
}

bool ControlWindow::attachBanner(uint32_t placement) { return control() && m_control->attachBanner(placement); }

std::optional<uint32_t> ControlWindow::bannerPlacement() const
{
    return control() ? m_control->bannerPlacement() : std::nullopt;
}

bool ControlWindow::setBannerColour(int which, uint32_t colorRef)
{
    return control() && m_control->setBannerColour(which, FromColorRef(colorRef));
}

std::optional<uint32_t> ControlWindow::bannerColour(int which) const
{
    const std::optional<QColor> c = control() ? m_control->bannerColour(which) : std::nullopt;
    if (!c)
        return std::nullopt;
    // The reverse of FromColorRef: red 64, green 128 and blue 255 give 0x40, 0x8000 and 0xFF0000,
    // together 0xFF8040. The alpha value is lost.
    return uint32_t(c->red()) | uint32_t(c->green()) << 8 | uint32_t(c->blue()) << 16;
}

bool ControlWindow::setBannerText(bool title, const std::string &ansi)
{
    return control() && m_control->setBannerText(title, FromAnsi(ansi));
}

bool ControlWindow::setBannerIcon(const std::filesystem::path &iconFile)
{
    // A file that cannot be read as a picture gives a null pixmap; the control is then not called,
    // and the answer is false.
    const QPixmap icon(QString::fromStdString(iconFile.string()));
    return control() && !icon.isNull() && m_control->setBannerIcon(icon);
}

void ControlWindow::setToolTip(const std::string &ansi)
{
    if (m_widget)
        m_widget->setToolTip(FromAnsi(ansi));
}

void ControlWindow::repaintNow()
{
    // repaint() paints before it returns, where update() would wait for the event loop.
    if (m_widget)
        m_widget->repaint();
}

std::optional<int32_t> ControlWindow::setDateProperty(int property, int32_t value)
{
    return m_widget ? m_control->setDateProperty(property, value) : std::nullopt;
}

std::optional<int32_t> ControlWindow::dateProperty(int property) const
{
    return m_widget ? m_control->dateProperty(property) : std::nullopt;
}

void ControlWindow::setDateText(int property, const std::string &text)
{
    if (m_widget)
        m_control->setDateText(property, text);
}

std::optional<std::string> ControlWindow::dateText(int property) const
{
    return m_widget ? m_control->dateText(property) : std::nullopt;
}

void ControlWindow::setPointer(std::optional<terminal::PointerShape> shape)
{
    if (!m_widget)
        return;
    // Without a shape the widget's own cursor is removed, and Qt shows that of its parent again.
    if (shape)
        m_widget->setCursor(CursorOf(*shape));
    else
        m_widget->unsetCursor();
}

void ControlWindow::showDebugFrame(bool on)
{
    if (m_widget)
        ShowDebugFrame(*m_widget, on);
}

void ControlWindow::showWindowNumber(std::optional<int32_t> number)
{
    if (m_widget)
        ShowWindowNumber(*m_widget, number);
}

} // namespace remotegui::ui
