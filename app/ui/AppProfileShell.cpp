#include "app/ui/AppProfileShell.h"

#include "app/ui/CMainFrame.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/FrameIds.h"
#include "app/ui/MainWindow.h"
#include "app/ui/PrinterSelection.h"
#include "terminal/ui/COrvexwsView.h"

#include "platform/keyboardlocks.h"
#include "platform/messagequeue.h"

#include <QGuiApplication>

namespace app::ui {

namespace {
constexpr uint8_t kVkCapital = 0x14, kVkNumLock = 0x90, kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12;
} // namespace

bool AppProfileShell::isConnected() const
{
    const CMainFrame *frame = m_app.mainFrame();
    return frame && frame->IsConnected();
}

bool AppProfileShell::viewHasFocus() const
{
    const CMainFrame *frame = m_app.mainFrame();
    return frame && frame->terminalView() && frame->terminalView()->hasFocus();
}

void AppProfileShell::setModifierResetPending()
{
    if (const CMainFrame *frame = m_app.mainFrame(); frame && frame->terminalView())
        frame->terminalView()->keyboard().SetModifierResetPending(true);
}

bool AppProfileShell::isKeyDown(uint8_t virtualKey) const
{
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    switch (virtualKey) {
    case kVkShift: return held & Qt::ShiftModifier;
    case kVkControl: return held & Qt::ControlModifier;
    case kVkMenu: return held & Qt::AltModifier;
    default: return false;
    }
}

int AppProfileShell::selectPrinter(const std::string &name)
{
    // The selection by an empty name is the print set-up dialog, which is the user's to open.
    if (name.empty())
        return 1;
    return m_app.printers().SelectPrinter(name) ? 1 : 0;
}

std::string AppProfileShell::printerName() const { return m_app.printers().GetPrinterName(); }

// The profile's light bits are the lock-key bits of the keyboard (Caps 0x40, Num 0x20, Scroll
// 0x10); a display that hides them reads as all off.
uint8_t AppProfileShell::lockKeyFlags() const { return platform::keyboard::lockKeyFlags().value_or(0); }

void AppProfileShell::setToggle(uint8_t virtualKey, bool on)
{
    if (virtualKey == kVkCapital)
        platform::keyboard::setLockKey(platform::keyboard::kCapsLock, on);
    else if (virtualKey == kVkNumLock)
        platform::keyboard::setLockKey(platform::keyboard::kNumLock, on);
}

bool AppProfileShell::emulationSend(const std::vector<uint8_t> &bytes)
{
    return m_app.EmulationSend(bytes.data(), bytes.size(), 0) >= 0;
}

// Posted, so that a notice given in the middle of a profile edit is handled after it, in order.
void AppProfileShell::notify(unsigned code)
{
    if (const platform::TargetId frame = MainWindowId())
        platform::postMessage(frame, wm::WM_PROFILECHANGE, code);
}

session::profile::SessionListBlock *AppProfileShell::sessionListBlock() { return m_app.sessionList(); }

} // namespace app::ui
