// The program's one wait state for long operations on the main thread: while it is on, the
// hourglass shows and an invisible window holds the mouse, so clicks do not reach windows
// whose state is in flux; the status bar says what is being waited for.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>

namespace app::ui {

// The object a wait is for (a host window of the terminal or the remote GUI): it shows the
// percentage in the status bar of the frame that holds it.
class WaitOwner {
public:
    virtual ~WaitOwner() = default;
    virtual void SetStatusBarText(std::string_view text) = 0;
};

class CWaitWnd : public QWidget {
public:
    CWaitWnd();
    ~CWaitWnd() override;

private:
    // Either may go while the wait lasts (a dialog closed by what was waited for).
    QPointer<QWidget> m_previousFocus;
    QPointer<QWidget> m_previousGrabber;
};

// Starts are not counted: the first end ends the state.
void BeginWaitWnd(unsigned stringId, WaitOwner *owner = nullptr);
int EndWaitWnd(unsigned stringId);
void EndWaitWndIdle();
bool IsWaitActive();
// "%u%%" (or an empty text with clear) in the owner's status bar, while waiting with an owner.
void SetWaitPercent(uint16_t percent, bool clear);

// The text in the message pane of the main frame, widened to the whole bar. The characters a
// and b stand for the first and second "%c" of the format when given ("%%" is one '%'); the
// format is never handed to printf. Cut at 199 characters.
intptr_t SetStatusText(std::string_view format, char a = 0, char b = 0);
void SetStatusTextId(unsigned stringId, char a = 0, char b = 0);
// The filled text SetStatusText shows.
std::string StatusTextOf(std::string_view format, char a, char b);

} // namespace app::ui
