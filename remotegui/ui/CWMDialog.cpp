/*
 * Shows a host form as a non-modal dialog and hands its close requests, resizes and menu commands
 * to the owner object as events. With an owner set, closing the window or rejecting the dialog
 * only fires Terminate and leaves the window open. The menu bar and status bar are placed by hand,
 * and the form grows or shrinks by their heights so that the controls keep their room. A banner is
 * made at most once, through m_bannerMaker, and the other banner calls fail or give nothing until
 * it exists.
 */
#include "remotegui/ui/CWMDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <QStatusBar>

#include <cstdio>

#include "remotegui/CDwm.h"
#include "remotegui/DwmStrings.h"
#include "remotegui/pictures/PictureFile.h"
#include "remotegui/ui/ControlEvents.h"
#include "terminal/CWMObj.h"

namespace remotegui::ui {

using namespace terminal;

namespace {
constexpr int kStatusBarHeight = 20;
// Bytes 4-7 of a menu command's event data: a command that came by a key adds 4.
constexpr uint32_t kSourceAccelerator = 4;
} // namespace

// The focused widget is noted before this window can take the focus, so that the destructor can
// give it back.
CWMDialog::CWMDialog(QWidget *parent) : QDialog(parent), m_previousFocus(QApplication::focusWidget())
{
    setModal(false);
    setSizeGripEnabled(false);
    struct Accelerator {
        QKeySequence keys;
        uint16_t command;
    };
    for (const Accelerator &a : {Accelerator{QKeySequence(Qt::Key_F1), kHelpCommand},
                                 Accelerator{QKeySequence(Qt::SHIFT | Qt::Key_F1), kContextHelpCommand},
                                 Accelerator{QKeySequence(Qt::ALT | Qt::Key_F4), kExitCommand}}) {
        auto *shortcut = new QShortcut(a.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, id = a.command] { MenuCommand(id, true); });
        // Kept so that AttachMenuBar can switch off a default key that the bar uses itself.
        m_defaultKeys.push_back(shortcut);
    }
    m_resizeEnd.setSingleShot(true);
    // Each start begins the wait anew, so a drag ends in one Resize event: size changes at 0, 100
    // and 200 ms fire it at 450 ms.
    m_resizeEnd.setInterval(250);
    connect(&m_resizeEnd, &QTimer::timeout, this, [this] {
        if (m_owner)
            m_owner->FireEvent(wEVENT_Resize, nullptr);
    });
}

CWMDialog::~CWMDialog()
{
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
}

void CWMDialog::SetOwnerObj(CWMObj *owner)
{
    m_owner = owner;
    if (!owner)
        return;
    for (uint16_t event : {wEVENT_Terminate, wEVENT_MciEnd, wEVENT_KeyPress, wEVENT_Resize})
        owner->EnableEvent(event, kEventNoCallback);
}

void CWMDialog::Terminate()
{
    if (m_owner)
        m_owner->FireEvent(wEVENT_Terminate, nullptr);
}

void CWMDialog::closeEvent(QCloseEvent *event)
{
    // Without an owner nobody could answer a Terminate event, so the window closes in the usual
    // way.
    if (!m_owner) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    Terminate();
}

void CWMDialog::reject()
{
    // With an owner the base is not called, since it would hide the dialog before the host has
    // decided.
    if (!m_owner) {
        QDialog::reject();
        return;
    }
    Terminate();
}

void CWMDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter and Esc are the controls' business (default button, Terminate), never accept or
    // reject of the dialog itself.
    if (event->key() == Qt::Key_Escape) {
        // A key handler that takes Esc keeps the form from being asked to terminate.
        if (!ControlKeyDown(m_owner, *event))
            Terminate();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The result does not matter: the key stops here in any case, because QDialog would click
        // its own default button.
        ControlKeyDown(m_owner, *event);
        return;
    }
    QDialog::keyPressEvent(event);
}

void CWMDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_statusBar)
        m_statusBar->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, width(), m_menuBar->sizeHint().height());
    // Only size changes from the window system count, such as the user dragging the frame; the
    // form's own resize calls raise no event.
    if (event->spontaneous())
        m_resizeEnd.start();
}

void CWMDialog::mousePressEvent(QMouseEvent *event)
{
    if (!RouteRightButton(m_owner, *event))
        QDialog::mousePressEvent(event);
}

void CWMDialog::MenuCommand(uint16_t id, bool fromAccelerator)
{
    if (!m_owner)
        return;
    EventData values;
    values.wParam1 = id;
    // No menu object holds the id: the window of the active child, or -1.
    CWMObj *active = m_owner->GetActiveChild();
    values.wParam2 = active ? uint16_t(active->windowNumber()) : uint16_t(0xFFFF);
    values.lParam1 = fromAccelerator ? kSourceAccelerator : 0;
    // A false result means that no handler took the command, which is then reported as a warning
    // and, with tracing on, in the trace.
    if (!m_owner->FireEvent(wEVENT_Context, &values))
        CommandNotHandled(id, fromAccelerator, false, *m_owner);
}

void CWMDialog::CommandNotHandled(uint16_t id, bool fromAccelerator, bool contextMenuCommand, const CWMObj &object)
{
    // The warning goes out whether or not tracing is on; only the message line below depends on
    // it.
    TraceEvent(contextMenuCommand, object);
    auto *dwm = dynamic_cast<CDwm *>(CWMObj::remoteGui());
    if (!dwm || !dwm->host().TraceOn())
        return;
    // As the command message carries it: the code (1 for a key) above the id, no control.
    const unsigned code = fromAccelerator ? 1 : 0, wParam = code << 16 | id;
    char line[200];
    std::snprintf(line, sizeof line,
                  "\nCWMDialog::WM_COMMAND (wParam=0x%08x, lParam=0x%08x): Code=%d (0x%04x), wCmdID=%d (0x%04x), "
                  "hwndCtl=0x%08x",
                  wParam, 0u, int(code), code, int(id), unsigned(id), 0u);
    dwm->host().Trace(line);
}

void CWMDialog::TraceEvent(bool contextMenuCommand, const CWMObj &object)
{
    if (m_owner)
        ReportControlWarning(NoEventHandlerText(contextMenuCommand, m_owner->windowNumber(),
                                                GetWClassName(object.typeCode()), GetEventName(wEVENT_Context)));
}

void CWMDialog::MenuOpening()
{
    if (!m_owner)
        return;
    // A bar's commands go to its menu object, and from there to the form.
    auto *dwm = dynamic_cast<CDwm *>(CWMObj::remoteGui());
    const CWMObj *menu = dwm ? dwm->links().MenuBarOf(*m_owner) : nullptr;
    const CWMObj &handler = menu ? *menu : *m_owner;
    // The warning comes as soon as a menu opens, before any command is chosen.
    if (!handler.HasEventCallback(wEVENT_Context))
        TraceEvent(false, handler);
}

void CWMDialog::GrowBy(int pixels)
{
    // Controls keep their places in the client below the bar: everything moves down.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != m_menuBar && child != m_statusBar)
            child->move(child->x(), child->y() + pixels);
    // The form stays where the host placed it, clear of the main window's bars above it.
    const QRect frame = geometry();
    setGeometry(frame.x(), frame.y(), frame.width(), frame.height() + pixels);
}

void CWMDialog::AttachMenuBar(QMenuBar *bar)
{
    // Measured before m_menuBar is replaced, since only the difference moves the controls: a first
    // bar of 22 pixels grows the form by 22, a following one of 44 by 22 more, and taking it away
    // shrinks it by 44.
    const int before = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    if (m_menuBar && m_menuBar != bar)
        m_menuBar->hide();
    // Set before GrowBy, which must leave the new bar at the top, and before the resize that
    // follows, which lays it out.
    m_menuBar = bar;
    int after = 0;
    if (bar) {
        bar->setParent(this);
        after = bar->sizeHint().height();
        bar->setGeometry(0, 0, width(), after);
        // Qt hides a widget when it gets a new parent, so the bar has to be shown again.
        bar->show();
        for (QAction *title : bar->actions())
            if (QMenu *menu = title->menu())
                connect(menu, &QMenu::aboutToShow, this, &CWMDialog::MenuOpening, Qt::UniqueConnection);
    }
    if (after != before)
        GrowBy(after - before);
    // The host's accelerators come before the default ones.
    for (QShortcut *key : m_defaultKeys) {
        // Two enabled shortcuts with the same keys in one window are ambiguous to Qt, and neither
        // would run its command. A disabled action does not take the key, and without a bar all
        // default keys work again. This is worked out only when a bar is attached, not when an
        // action changes later.
        bool taken = false;
        if (bar)
            for (const QAction *a : bar->findChildren<QAction *>())
                taken = taken || (a->isEnabled() && a->shortcut() == key->key());
        key->setEnabled(!taken);
    }
}

void CWMDialog::ShowStatusBar(bool on)
{
    if (on == (m_statusBar != nullptr))
        return;
    if (on) {
        m_statusBar = new QStatusBar(this);
        m_statusBar->setSizeGripEnabled(false);
        resize(width(), height() + kStatusBarHeight);
        // Placed here as well, because a form not shown yet gets its resize event only later.
        m_statusBar->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
        m_statusBar->show();
        if (m_owner && !m_owner->GetStatusText().empty())
            m_statusBar->showMessage(FromAnsi(m_owner->GetStatusText()));
        return;
    }
    delete m_statusBar;
    // Cleared before the resize, whose event handler would otherwise place a deleted bar.
    m_statusBar = nullptr;
    resize(width(), height() - kStatusBarHeight);
}

bool CWMDialog::attachBanner(uint32_t placement)
{
    // One banner per form: the window grew by it once.
    if (m_banner)
        return true;
    if (!m_bannerMaker)
        return false;
    // Bits 0-3 and 4-7 go to the maker, and bits 8-15 wait for setBannerIcon: 0x2031 passes 1 and
    // 3 here and 32 with the icon.
    m_banner = m_bannerMaker(*this, int(placement & 0x0F), int(placement >> 4 & 0x0F));
    if (!m_banner)
        return false;
    m_bannerPlacement = placement;
    m_banner->setColour(FormBanner::kFirst, palette().color(QPalette::Button));
    m_banner->setColour(FormBanner::kSecond, QColor(0x65, 0x8D, 0xBE));
    m_banner->setColour(FormBanner::kEdge, Qt::black);
    m_banner->setTitle(QString());
    m_banner->setCaption(QString());
    return true;
}

std::optional<uint32_t> CWMDialog::bannerPlacement() const
{
    return m_banner ? std::optional(m_bannerPlacement) : std::nullopt;
}

bool CWMDialog::setBannerColour(int which, const QColor &colour)
{
    if (!m_banner)
        return false;
    m_banner->setColour(which, colour);
    return true;
}

std::optional<QColor> CWMDialog::bannerColour(int which) const
{
    return m_banner ? std::optional(m_banner->colour(which)) : std::nullopt;
}

bool CWMDialog::setBannerText(bool title, const QString &text)
{
    if (!m_banner)
        return false;
    title ? m_banner->setTitle(text) : m_banner->setCaption(text);
    return true;
}

bool CWMDialog::setBannerIcon(const QPixmap &icon)
{
    if (!m_banner)
        return false;
    m_banner->setIcon(icon, int(m_bannerPlacement >> 8 & 0xFF));
    return true;
}

void CWMDialog::ShowIdleStatus()
{
    if (!m_statusBar || !m_owner)
        return;
    const CWMObj *active = m_owner->GetActiveChild();
    // The text is that of the active child, or empty when there is none; the bar itself stays.
    m_statusBar->showMessage(active ? FromAnsi(active->GetStatusText()) : QString());
}

void CWMDialog::showStatusText(const QString &text)
{
    // An empty text clears the bar but neither creates nor removes it, while any other text
    // creates a missing bar and so makes the form 20 pixels taller.
    if (text.isEmpty()) {
        if (m_statusBar)
            m_statusBar->clearMessage();
        return;
    }
    ShowStatusBar(true);
    m_statusBar->showMessage(text);
}

std::optional<int> CWMDialog::loadPicture(const std::filesystem::path &file, int kind)
{
    std::string error;
    const PictureType type = GetPictureType(file);
    // Kind 0 sets the background, 1 the window icon and 3 the banner icon, while 2 is accepted
    // without effect. Only kind 0 reports a file that cannot be loaded; 1 and 3 return 0 even when
    // the file is no icon and nothing changes.
    switch (kind) {
    case 0: {
        const std::optional<QImage> image =
            type == PictureType::Unknown ? std::nullopt : LoadPicture(file, palette().color(QPalette::Button), error);
        if (!image)
            return -1;
        QPalette p = palette();
        // A brush made of a pixmap repeats it, so a picture smaller than the form is tiled.
        p.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(*image)));
        setPalette(p);
        setAutoFillBackground(true);
        update();
        return 0;
    }
    case 1:
        if (type == PictureType::Icon)
            if (const std::optional<QImage> icon = LoadIconOrCursor(file, error))
                setWindowIcon(QIcon(QPixmap::fromImage(*icon)));
        return 0;
    case 2:
        return 0;
    case 3:
        // The side banner's icon, where the form has a banner; its placement stays.
        if (type == PictureType::Icon)
            if (const std::optional<QImage> icon = LoadIconOrCursor(file, error))
                setBannerIcon(QPixmap::fromImage(*icon));
        return 0;
    default:
        return -1;
    }
}

std::optional<int> CWMDialog::defaultButton() const
{
    // A negative m_defaultButton stands for no default button.
    return m_defaultButton >= 0 ? std::optional<int>(m_defaultButton) : std::nullopt;
}

} // namespace remotegui::ui
