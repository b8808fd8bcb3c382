// The wait state; see CWaitWnd.h.
#include "app/widgets/CWaitWnd.h"

#include "app/base/FrameIds.h"
#include "app/widgets/MainWindow.h"

#include "platform/messagequeue.h"
#include "platform/resources.h"
#include "platform/waitrelease.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

#include <memory>

namespace app::ui {

namespace {

struct WaitState {
    bool active = false;
    std::unique_ptr<CWaitWnd> window;
    WaitOwner *owner = nullptr;
};

WaitState &waitState()
{
    static WaitState state;
    return state;
}

constexpr size_t kStatusTextMax = 199;

// The screen's rectangle from its corner, as the desktop's coordinates start there.
QRect screenRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? QRect(QPoint(0, 0), screen->size()) : QRect();
}

// The frame tells the idle message by its number: it brings the other panes back.
intptr_t sendStatusText(unsigned stringId, std::string_view format, char a, char b)
{
    const platform::TargetId frame = MainWindowId();
    if (!frame)
        return 0;
    const std::string text = StatusTextOf(format, a, b);
    return platform::sendMessage(frame, wm::WM_SETMESSAGESTRING, stringId, 0,
                                 std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace

CWaitWnd::CWaitWnd() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DontShowOnScreen);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_previousFocus = QApplication::focusWidget();
    m_previousGrabber = QWidget::mouseGrabber();
    show();
    grabMouse();
}

CWaitWnd::~CWaitWnd()
{
    // A push button held down when the wait began would stay pressed: it gets its release, at
    // the first of its points on the screen, marked as the wait's so that a window reporting
    // the mouse to the host does not pass it on as the user's.
    if (QWidget *focus = m_previousFocus.data(); focus && focus->isVisible()) {
        const QRect shown = QRect(focus->mapToGlobal(QPoint(0, 0)), focus->size()).intersected(screenRect());
        const QPointF at = focus->mapFromGlobal(shown.topLeft());
        QMouseEvent release(QEvent::MouseButtonRelease, at, focus->mapToGlobal(at), Qt::LeftButton,
                            platform::kWaitEndReleaseButtons, Qt::NoModifier);
        QApplication::sendEvent(focus, &release);
    }
    QApplication::restoreOverrideCursor();
    releaseMouse();
    if (QWidget *grabber = m_previousGrabber.data(); grabber && grabber->isVisible())
        grabber->grabMouse();
}

void BeginWaitWnd(unsigned stringId, WaitOwner *owner)
{
    WaitState &state = waitState();
    if (state.active)
        return;
    state.active = true;
    state.window = std::make_unique<CWaitWnd>();
    state.owner = owner;
    if (stringId != 0)
        SetStatusTextId(stringId);
}

int EndWaitWnd(unsigned stringId)
{
    WaitState &state = waitState();
    if (!state.active)
        return 0;
    SetWaitPercent(0, true);
    state.active = false;
    state.window.reset();
    if (stringId != 0)
        SetStatusTextId(stringId);
    return 0;
}

void EndWaitWndIdle() { EndWaitWnd(kIdleMessage); }

bool IsWaitActive() { return waitState().active; }

void SetWaitPercent(uint16_t percent, bool clear)
{
    const WaitState &state = waitState();
    if (!state.active || !state.owner)
        return;
    state.owner->SetStatusBarText(clear ? std::string() : std::to_string(percent) + "%");
}

std::string StatusTextOf(std::string_view format, char a, char b)
{
    std::string out;
    if (a == 0) {
        out = format;
    } else {
        const char fill[2] = {a, b};
        int used = 0;
        for (size_t i = 0; i < format.size(); ++i) {
            if (format[i] == '%' && i + 1 < format.size()) {
                const char next = format[i + 1];
                if (next == '%') {
                    out += '%';
                    ++i;
                    continue;
                }
                if (next == 'c' && used < (b ? 2 : 1)) {
                    out += fill[used++];
                    ++i;
                    continue;
                }
            }
            out += format[i];
        }
    }
    if (out.size() > kStatusTextMax)
        out.resize(kStatusTextMax);
    return out;
}

intptr_t SetStatusText(std::string_view format, char a, char b) { return sendStatusText(0, format, a, b); }

void SetStatusTextId(unsigned stringId, char a, char b)
{
    if (stringId == 0)
        return;
    const auto text = platform::resources::findText(stringId);
    if (text)
        sendStatusText(stringId, *text, a, b);
}

} // namespace app::ui
