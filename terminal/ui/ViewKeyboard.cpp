// The terminal view's keyboard: keys to the engine, the view's own keys and the focus.
#include "terminal/ui/COrvexwsView.h"

#include <QKeyEvent>
#include <algorithm>

#include "terminal/ScanCodes.h"
#include "terminal/ui/QtKeys.h"

namespace terminal::ui {

namespace {

// Scan codes (low 7 bits) the view takes while no session is connected.
constexpr uint8_t kOfflineKeys[] = {0x01, 0x4D, 0x47, 0x4F, 0x51};

// Function keys by their virtual keys (F1 0x70 ... F24 0x87), as the accelerator names them.
std::optional<uint8_t> functionVirtualKey(int key)
{
    if (key < Qt::Key_F1 || key > Qt::Key_F24)
        return std::nullopt;
    return uint8_t(0x70 + (key - Qt::Key_F1));
}

} // namespace

bool COrvexwsView::translateKey(QKeyEvent *event, bool down)
{
    std::optional<KeyMessage> key = keyMessage(event->key(), event->modifiers(), event->nativeScanCode());
    if (!key)
        return false;
    const uint8_t sc = key->scanCode();
    if (down && !m_host.isConnected() &&
        std::find(std::begin(kOfflineKeys), std::end(kOfflineKeys), sc & 0x7F) != std::end(kOfflineKeys))
        return true;
    // A press counts with its own key down, a release with its key still down (as the PC
    // keyboard's messages do): Alt alone, and Alt's release after Alt+F, stay system keys.
    const bool altGr = event->key() == Qt::Key_AltGr;
    if (down)
        m_heldModifiers.update(*key, altGr, true);
    const bool altHeld = m_heldModifiers.systemKeys();
    const bool sysKey = sc == keys::kF10 || altHeld;
    if (!down)
        m_heldModifiers.update(*key, altGr, false);
    // Alt and the keys typed with it reach the host when the profile says so, not the menus.
    if (altHeld && !keys::isLockKey(sc) && m_host.specialKeyToHost(SpecialKey::Alt)) {
        m_keys.SendAltKey(*key, down);
        return true;
    }
    const KeyMessage altGrCtrl{0x11, 1, keys::kCtrl};
    if (down) {
        if (altGr)
            m_keys.OnKeyDown(altGrCtrl); // the keyboard reports AltGr as left Ctrl then right Alt
        if (sysKey)
            return m_keys.OnSysKeyDown(*key);
        m_keys.OnKeyDown(*key);
    } else {
        if (sysKey)
            return false;
        // And releases its Ctrl first.
        if (altGr)
            m_keys.OnKeyUp(altGrCtrl);
        m_keys.OnKeyUp(*key);
        // X unlocks a lock key on its release, not its press: the lights are read again.
        if (keys::isLockKey(sc) && key->virtualKey != keys::VK_PAUSE)
            m_keys.DoPendingLights(true);
    }
    return true;
}

bool COrvexwsView::specialKey(QKeyEvent *event, bool down)
{
    const int key = event->key();
    if (down) {
        if (const std::optional<uint8_t> vk = functionVirtualKey(key); vk && m_host.takeAccelerator(*vk))
            return true;
    }
    if (key == Qt::Key_F1 && m_host.specialKeyToHost(SpecialKey::F1)) {
        m_keys.SendF1Key(down, event->modifiers() & Qt::ControlModifier, event->modifiers() & Qt::ShiftModifier);
        return true;
    }
    if (key == Qt::Key_Print || key == Qt::Key_SysReq) {
        // The PC keyboard sends the whole key on its press; switched off, the host never hears it.
        if (!m_host.specialKeyToHost(SpecialKey::PrintScreen))
            event->ignore();
        else if (down)
            m_keys.SendPrintScreen();
        return true;
    }
    return false;
}

bool COrvexwsView::hostTakesShortcut(const QKeyEvent &event) const
{
    if (event.key() == Qt::Key_F1)
        return m_host.specialKeyToHost(SpecialKey::F1);
    const Qt::KeyboardModifiers mods = event.modifiers();
    return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && m_host.specialKeyToHost(SpecialKey::Alt);
}

bool COrvexwsView::event(QEvent *event)
{
    // F1 is the program's help and Alt+letter opens its menus unless the profile gives them to
    // the host.
    if (event->type() == QEvent::ShortcutOverride && hostTakesShortcut(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void COrvexwsView::keyPressEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat() && std::find(m_keysDown.begin(), m_keysDown.end(), event->key()) == m_keysDown.end())
        m_keysDown.push_back(event->key());
    if (historyKey(event) || selectionKey(event) || specialKey(event, true))
        return;
    if (event->key() == Qt::Key_Escape)
        m_keys.OnChar(0x1B);
    if (!translateKey(event, true))
        QWidget::keyPressEvent(event);
}

// The keys historyKey() takes on their press (the history's); their release is not the host's.
static bool isHistoryKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return (mods == Qt::ShiftModifier && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) ||
           (mods == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_F);
}

void COrvexwsView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat())
        return; // a held key is one press with repeats; only its last release counts
    std::erase(m_keysDown, event->key());
    if (isHistoryKey(event))
        return; // its press was the view's, not the host's
    if (specialKey(event, false))
        return;
    if (!translateKey(event, false))
        QWidget::keyReleaseEvent(event);
}

void COrvexwsView::focusInEvent(QFocusEvent *)
{
    m_heldModifiers.clear(); // keys released elsewhere sent us no release
    m_keysDown.clear();
    m_keys.SetLightsPending(true);
    ReportActiveSession();
    followCaret();
}

void COrvexwsView::focusOutEvent(QFocusEvent *)
{
    m_keysDown.clear(); // their releases go elsewhere
    followCaret();
}

} // namespace terminal::ui
