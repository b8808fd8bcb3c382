/*
 * Creates Qt widgets for the windows the host asks for and wraps each in an ObjWindow adapter that
 * the registry can hold. CreateChildWindow is the entry: terminal and form types go to
 * createFrame, which builds a top-level frame around a CSonWnd, and the other known types become
 * plain controls inside a parent. Host coordinates are cells of the view and pass through
 * CellToPixels before they reach Qt. Adapters hold their widgets through QPointer, so they go on
 * answering, with neutral values, after Qt has destroyed a widget. The remaining methods hand the
 * registry's questions to the view, the executor or the desktop.
 */
#include "terminal/ui/ViewWindows.h"

#include <cstring>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStorageInfo>

#include "platform/resources.h"
#include "terminal/ui/COrvexwsView.h"
#include "terminal/ui/CSmallCaptionWnd.h"
#include "terminal/ui/CSonWnd.h"
#include "terminal/ui/TerminalStrings.h"

namespace terminal::ui {

// ---- QtObjWindow ----

QtObjWindow::QtObjWindow(QWidget *widget, WindowKind kind) : m_widget(widget), m_kind(kind) {}

// Qt may have destroyed the widget already together with its parent. The QPointer is then null and
// the delete does nothing, so there is no double delete.
QtObjWindow::~QtObjWindow() { delete m_widget.data(); }

bool QtObjWindow::isEnabled() const { return m_widget && m_widget->isEnabled(); }
void QtObjWindow::setEnabled(bool on)
{
    if (m_widget)
        m_widget->setEnabled(on);
}
void QtObjWindow::show(bool shown)
{
    if (m_widget)
        m_widget->setVisible(shown);
}
void QtObjWindow::raise()
{
    if (m_widget) {
        // Raising changes the stacking order, while activateWindow asks for the keyboard; a window
        // can be on top without having it.
        m_widget->raise();
        m_widget->activateWindow();
    }
}
bool QtObjWindow::setFocus()
{
    if (!m_widget)
        return false;
    m_widget->setFocus(Qt::OtherFocusReason);
    // Asking for focus may not give it at once, for example while the window is inactive or the
    // widget is disabled, so the real state is returned.
    return m_widget->hasFocus();
}
bool QtObjWindow::hasFocus() const { return m_widget && m_widget->hasFocus(); }

std::string QtObjWindow::text() const
{
    QString t;
    // Push buttons, check boxes and radio buttons all match here. A widget of no listed class,
    // such as a frame or the drive list, gives its window title, and a destroyed widget gives an
    // empty string.
    if (auto *button = qobject_cast<QAbstractButton *>(m_widget.data()))
        t = button->text();
    else if (auto *label = qobject_cast<QLabel *>(m_widget.data()))
        t = label->text();
    else if (auto *box = qobject_cast<QGroupBox *>(m_widget.data()))
        t = box->title();
    else if (m_widget)
        t = m_widget->windowTitle();
    return t.toStdString();
}

std::optional<CellRect> QtObjWindow::screenRect() const
{
    if (!m_widget)
        return std::nullopt;
    const QPoint at = m_widget->mapToGlobal(QPoint(0, 0));
    // These are desktop pixels although the type is CellRect, with right and bottom exclusive: a
    // widget of 80 by 20 at (100, 50) gives 100, 50, 180, 70.
    return CellRect{at.x(), at.y(), at.x() + m_widget->width(), at.y() + m_widget->height()};
}

void QtObjWindow::move(int x, int y)
{
    if (m_widget)
        m_widget->move(x, y);
}

void QtObjWindow::place(const CellRect &p)
{
    // Takes exclusive right and bottom edges, relative to the parent widget, unlike the desktop
    // pixels that screenRect returns.
    if (m_widget)
        m_widget->setGeometry(p.left, p.top, p.right - p.left, p.bottom - p.top);
}

int QtObjWindow::checkState() const
{
    auto *button = qobject_cast<QAbstractButton *>(m_widget.data());
    // A widget that is not a button, or is gone, counts as unchecked.
    return button && button->isChecked() ? 1 : 0;
}

void QtObjWindow::setChecked(bool on)
{
    if (auto *button = qobject_cast<QAbstractButton *>(m_widget.data()))
        button->setChecked(on);
}

void QtObjWindow::postClick()
{
    // The click is queued, so its handlers run from the event loop after the caller has returned.
    // If the button is destroyed first, Qt drops the call.
    if (auto *button = qobject_cast<QAbstractButton *>(m_widget.data()))
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

// ---- SonFrame ----

SonFrame::SonFrame(COrvexwsView &view, CSonWnd *son, QWidget *frame)
    : QtObjWindow(frame, WindowKind::Frame), m_view(view), m_son(son)
{
}

// Null once the child terminal has been destroyed, even if the frame is still there.
CWSWnd *SonFrame::terminalWindow() { return m_son.data(); }
CSonWnd *SonFrame::son() const { return m_son.data(); }

void SonFrame::move(int x, int y)
{
    // The host's position is in the view's pixels; the frame is a window of the desktop.
    if (widget())
        widget()->move(m_view.mapToGlobal(QPoint(x, y)));
}

void SonFrame::setFrameStyle(int code)
{
    if (!widget())
        return;
    // Changing a window flag hides the widget in Qt, so its visibility is noted first and restored
    // at the end.
    const bool visible = widget()->isVisible();
    // Code 0 removes the window manager's frame, 2 keeps it and lets the user resize, and other
    // codes keep it with the size fixed as it is now.
    widget()->setWindowFlag(Qt::FramelessWindowHint, code == 0);
    widget()->setFixedSize(code == 2 ? QSize() : widget()->size());
    // A fixed size is a minimum equal to the maximum; opening both limits makes the window
    // resizable again.
    if (code == 2) {
        widget()->setMinimumSize(0, 0);
        widget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    widget()->setVisible(visible);
}

bool SonFrame::setScrollState(uint16_t hPos, uint16_t vPos, uint16_t hTotal, uint16_t vTotal)
{
    if (!m_son)
        return false;
    m_son->SetScrollState(hPos, vPos, hTotal, vTotal);
    if (widget())
        widget()->adjustSize();
    return true;
}

// ---- QtObjDesktop ----

void QtObjDesktop::beep() { QApplication::beep(); }

KeyState QtObjDesktop::keyState() const
{
    // The query asks the window system for the keys held now; keyboardModifiers() would give the
    // state as of the last event Qt handled.
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    KeyState k;
    k.shift = m & Qt::ShiftModifier;
    k.ctrl = m & Qt::ControlModifier;
    k.alt = m & Qt::AltModifier;
    return k;
}

std::optional<std::pair<int, int>> QtObjDesktop::cursorPos() const
{
    const QPoint p = QCursor::pos();
    return std::pair{p.x(), p.y()};
}

// ---- ViewWindows ----

ViewWindows::ViewWindows(COrvexwsView &view) : m_view(view) {}

CWMObj &ViewWindows::viewObject() { return m_view; }
CWSWnd &ViewWindows::viewTerminal() { return m_view; }

std::pair<int, int> ViewWindows::CellToPixels(int col, int row) const
{
    // With cells of 8 by 16 pixels, column 10 and row 5 give (80, 80), the top left corner of that
    // cell.
    return {col * m_view.cellSize().width(), row * m_view.cellSize().height()};
}

QRect ViewWindows::pixelsOf(CellRect cells) const
{
    const auto [x, y] = CellToPixels(cells.left, cells.top);
    const auto [r, b] = CellToPixels(cells.right, cells.bottom);
    // QRect takes a width and a height, not the far corner: with 8 by 16 cells, the cells 2, 1 to
    // 12, 4 give the point (16, 16) and the size 80 by 48.
    return {x, y, r - x, b - y};
}

std::unique_ptr<ObjWindow> ViewWindows::createFrame(const OpenParams &params, CellRect cells, CWMObj &owner)
{
    auto *son = new CSonWnd(m_view, uint16_t(cells.right - cells.left), uint16_t(cells.bottom - cells.top),
                            uint32_t(params.number));
    // The view's font is set here, before the frame below takes its size from the client.
    son->Setup(m_view.renderer().GetLogFont());
    QWidget *client = son;
    // The host's style word asks for the small caption along the top or down the left edge; it
    // moves, minimises, maximises and closes the window's frame.
    using namespace smallcaption;
    // Either direction bit is enough for a caption. Other bits of the host's style are masked off,
    // and the buttons and the border are added whatever the host sent.
    if (const uint32_t captionBits = params.style & (kVertical | kHorizontal)) {
        auto *caption = new CSmallCaptionWnd(captionBits | kSysMenu | kMinimizeBox | kMaximizeBox | kBorder);
        caption->SetClient(son);
        caption->ActOnFrame();
        client = caption;
    }
    // A window of the desktop: the window manager places it where the host says on X11; under
    // Wayland the compositor chooses.
    QWidget *frame = m_frameMaker ? m_frameMaker(owner, params.type == wCLASS_FORM, client) : nullptr;
    // Reached when no maker is set or the maker returned null.
    if (!frame) {
        frame = new QWidget(nullptr, Qt::Window);
        if (params.type == wCLASS_FORM)
            frame->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
        // The frame now owns the client and deletes it with itself. Changing the parent hides a
        // widget, hence the show that follows.
        client->setParent(frame);
        client->show();
        frame->setFixedSize(client->size());
    }
    frame->move(m_view.mapToGlobal(pixelsOf(cells).topLeft()));
    frame->show();
    // The returned object owns the frame: destroying it deletes the frame and the widgets inside.
    return std::make_unique<SonFrame>(m_view, son, frame);
}

std::unique_ptr<ObjWindow> ViewWindows::CreateChildWindow(const OpenParams &params, CellRect cells,
                                                          ObjWindow *parentWindow, CWMObj &owner)
{
    // These types become windows of the desktop, so parentWindow is not used for them.
    if (params.type == wCLASS_GENERIC || params.type == wCLASS_FORM)
        return createFrame(params, cells, owner);
    auto *holder = dynamic_cast<QtObjWindow *>(parentWindow);
    // Without a parent object of this kind, or when its widget is gone, the control is placed
    // directly on the view.
    QWidget *parent = holder && holder->widget() ? holder->widget() : static_cast<QWidget *>(&m_view);
    QWidget *widget = nullptr;
    WindowKind kind = WindowKind::Other;
    switch (params.type) {
    case wCLASS_BUTTON: widget = new QPushButton(parent), kind = WindowKind::PushButton; break;
    case wCLASS_CHECK: widget = new QCheckBox(parent), kind = WindowKind::CheckBox; break;
    case wCLASS_OPTION: widget = new QRadioButton(parent), kind = WindowKind::RadioButton; break;
    case wCLASS_FRAME: widget = new QGroupBox(parent), kind = WindowKind::GroupBox; break;
    case wCLASS_LABEL: {
        auto *label = new QLabel(parent);
        label->setAlignment(Qt::AlignCenter);
        widget = label, kind = WindowKind::Static;
        break;
    }
    case wCLASS_DRIVER: {
        auto *drives = new QComboBox(parent);
        // The list is filled once, at creation; volumes mounted later do not appear in it.
        for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
            if (volume.isValid() && volume.isReady())
                drives->addItem(volume.rootPath());
        widget = drives, kind = WindowKind::ComboBox;
        break;
    }
    default:
        // An unknown type creates no widget, and the caller must expect null.
        return nullptr;
    }
    widget->setGeometry(pixelsOf(cells));
    widget->setFont(m_view.font());
    // A widget added to a parent that is already visible stays hidden until it is shown
    // explicitly.
    widget->show();
    return std::make_unique<QtObjWindow>(widget, kind);
}

bool ViewWindows::ResizeScreenKeepFrame(uint16_t cols, uint16_t rows) { return m_view.ResizeScreen(cols, rows, false); }

void ViewWindows::ShowWndError(std::string_view text)
{
    QWidget *had = QApplication::focusWidget();
    // The text is read as Latin-1, one character per byte, and the call returns when the user has
    // closed the box.
    QMessageBox::critical(&m_view, QString(), QString::fromLatin1(text.data(), qsizetype(text.size())));
    if (had)
        had->setFocus();
}

std::optional<std::string> ViewWindows::ErrorText(int code) const
{
    // Message numbers follow the codes: code 3 is looked up as kWindowErrorFirst + 3. A number
    // without a text gives nullopt.
    const auto text = platform::resources::findText(kWindowErrorFirst + unsigned(code));
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

void ViewWindows::Trace(std::string_view text) { m_view.traceWindows(text); }

uint16_t ViewWindows::ownAddressLow16() const
{
    // The address as it travels, read as the host's little-endian word: its first two bytes.
    const uint32_t address = m_view.ownAddress();
    uint8_t bytes[4];
    std::memcpy(bytes, &address, sizeof bytes);
    return uint16_t(bytes[0] | bytes[1] << 8);
}

void ViewWindows::SetRwmResult(uint8_t code) { m_view.rwmp().SetResult(code); }

void ViewWindows::RwmInactive() { m_view.rwmp().SetInactive(); }

bool ViewWindows::focusInside() const
{
    // While the user works in another program the host's windows do not pop up.
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void ViewWindows::OutputWindowChanged(CWSWnd &output)
{
    // The caption of the view's active child shows the active colours, every other one not.
    CSonWnd *son = dynamic_cast<CSonWnd *>(&output);
    // The cast gives null when the view itself is the output window, so a call that leaves the
    // view as output ends here too.
    if (son == m_pActiveSonWnd)
        return;
    // The QPointer is null if the former child has been destroyed, so its caption is not touched.
    if (m_pActiveSonWnd && m_pActiveSonWnd->caption())
        m_pActiveSonWnd->caption()->setCaptionActive(false);
    m_pActiveSonWnd = son;
    if (son && son->caption())
        son->caption()->setCaptionActive(true);
}

void ViewWindows::SetMousePos(int col, int row)
{
    const auto [x, y] = CellToPixels(col, row);
    QCursor::setPos(m_view.mapToGlobal(QPoint(x, y)));
}

std::pair<uint16_t, uint16_t> ViewWindows::displayCells() const
{
    const QScreen *screen = m_view.screen();
    const QSize size = screen ? screen->size() : QSize(640, 400);
    // Counts in the fixed kObjCellWidth and kObjCellHeight, not in the view's current cell size;
    // the division drops a part cell at the edge.
    return {uint16_t(size.width() / kObjCellWidth), uint16_t(size.height() / kObjCellHeight)};
}

} // namespace terminal::ui
