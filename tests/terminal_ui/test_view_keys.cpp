// The view's keyboard through its key events, as the platform delivers them: Alt as a system
// key, AltGr's release order, and the native scan code before the key's meaning.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include "UiTestSupport.h"
#include "terminal/ui/COrvexwsView.h"

using terminal::ui::COrvexwsView;

namespace {

using Bytes = std::vector<uint8_t>;

// The platforms' native scan codes: the kernel's key code + 8 (xcb, Wayland); 0 for none.
constexpr quint32 native(int kernel) { return quint32(kernel + 8); }

class ViewKeys : public ::testing::Test {
protected:
    struct Application {
        Application() { uitest::ensureApplication(); }
    } application; // before the view

    void press(int key, Qt::KeyboardModifiers modifiers, quint32 nativeCode = 0, const QString &text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, nativeCode, 0, 0, text);
        QCoreApplication::sendEvent(&view, &event);
    }
    void release(int key, Qt::KeyboardModifiers modifiers, quint32 nativeCode = 0)
    {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers, nativeCode, 0, 0);
        QCoreApplication::sendEvent(&view, &event);
    }
    Bytes take()
    {
        Bytes b = host.sent;
        host.sent.clear();
        return b;
    }

    uitest::RecordingHost host;
    COrvexwsView view{host};
};

TEST_F(ViewKeys, AltAloneAndAltFSendNothingWhateverTheModifiersSay)
{
    // Platforms report a key's modifiers as after the event or as before it: both are Alt alone.
    for (bool after : {true, false}) {
        const Qt::KeyboardModifiers onPress = after ? Qt::AltModifier : Qt::NoModifier;
        const Qt::KeyboardModifiers onRelease = after ? Qt::NoModifier : Qt::AltModifier;
        press(Qt::Key_Alt, onPress);
        release(Qt::Key_Alt, onRelease);
        EXPECT_EQ(take(), Bytes{}) << (after ? "after" : "before");

        press(Qt::Key_Alt, onPress);
        press(Qt::Key_F, Qt::AltModifier);
        release(Qt::Key_F, Qt::AltModifier);
        release(Qt::Key_Alt, onRelease);
        EXPECT_EQ(take(), Bytes{}) << (after ? "after" : "before");

        // Ctrl+Alt+Delete's Alt is no system key: its make and breaks go out.
        press(Qt::Key_Control, Qt::ControlModifier);
        press(Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
        release(Qt::Key_Alt, after ? Qt::ControlModifier : Qt::ControlModifier | Qt::AltModifier);
        release(Qt::Key_Control, after ? Qt::NoModifier : Qt::ControlModifier);
        EXPECT_EQ(take(), (Bytes{0x1D, 0x38, 0xE0, 0xB8, 0x9D})) << (after ? "after" : "before");
    }
}

TEST_F(ViewKeys, AltGrIsRightAltAloneAndItsReleaseHasAMake)
{
    for (quint32 nativeCode : {native(KEY_RIGHTALT), quint32(0)}) {
        press(Qt::Key_AltGr, Qt::GroupSwitchModifier, nativeCode);
        EXPECT_EQ(take(), (Bytes{0xE0, 0x38})) << nativeCode;
        release(Qt::Key_AltGr, Qt::NoModifier, nativeCode);
        // Right Alt's break, then the Ctrl break of the keyboard's invented left Ctrl.
        EXPECT_EQ(take(), (Bytes{0xE0, 0xB8, 0x9D})) << nativeCode;
    }
}

} // namespace
