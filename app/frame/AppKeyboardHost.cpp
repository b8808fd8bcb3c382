// The keyboard's answers from the application, the main frame and its session profile.
#include "app/frame/AppKeyboardHost.h"

#include "shell/COptionWords.h"
#include "shell/QWSMessageBox.h"
#include "app/frame/COrvexwsApp.h"
#include "app/frame/CMainFrame.h"
#include "app/widgets/CWaitWnd.h"
#include "app/base/FrameIds.h"
#include "app/base/FrameSession.h"
#include "app/frame/FrameStrings.h"
#include "platform/keyboardlocks.h"
#include "session/profile/CProfile.h"
#include "terminal/ui/COrvexwsView.h"

namespace app::ui {

namespace {
// These masks belong to two different words: the first two are tested with IsExtOptionOn, the
// third with IsOptionOn. They must not be swapped between the two calls.
constexpr uint32_t kAltNumTyping = 0x40000, kOddKeyboard = 0x8000; // extended options
constexpr uint32_t kOldKbdToggles = 0x80000;                       // option word

// Null when the frame is not set yet, has no session, or the session has no profile. The methods
// below that need the profile go through here, so one null test covers all three cases.
session::profile::CProfile *sessionProfile(const CMainFrame *frame)
{
    FrameSession *session = frame ? frame->session() : nullptr;
    return session ? session->Profile() : nullptr;
}
} // namespace

uint32_t AppKeyboardHost::genFlags() const { return m_app.m_dwGenOptions; }

// Built afresh from the settings and flags on each call, so changes made by printOffHandled and
// hostEndedJob show in the next answer. The first clears kFirstPrintOff; the second sets
// kHostEndsJobs, which nothing in this class clears again.
terminal::ui::PrintOffSettings AppKeyboardHost::printOffSettings() const
{
    return {m_app.m_model.m_wPrtOffDelay, m_app.IsGenOptionOn(gen::kIgnorePrtJobEnd),
            m_app.IsExtOptionOn(ext::kFirstPrintOff), m_app.IsGenOptionOn(gen::kHostEndsJobs)};
}

void AppKeyboardHost::printOffHandled() { m_app.SetExtOption(ext::kFirstPrintOff, false); }
void AppKeyboardHost::hostEndedJob() { m_app.SetGenOption(gen::kHostEndsJobs, true); }

bool AppKeyboardHost::mouseSupport() const { return m_app.m_model.m_bMouse; }

uint16_t AppKeyboardHost::minColumns() const { return m_app.m_model.m_wMinColumns; }
uint16_t AppKeyboardHost::minRows() const { return m_app.m_model.m_wMinRows; }

uint16_t AppKeyboardHost::charPacing() const { return m_app.m_model.m_wCharPacing; }
bool AppKeyboardHost::useAltNumTyping() const { return m_app.IsExtOptionOn(kAltNumTyping); }
bool AppKeyboardHost::oddKeyboard() const { return m_app.IsExtOptionOn(kOddKeyboard); }
bool AppKeyboardHost::numLockFixUpOff() const { return m_app.IsOptionOn(kOldKbdToggles) != 0; }

bool AppKeyboardHost::numLockOn() const
{
    // When the lock state cannot be read, value_or(0) leaves no bits set and the answer is off.
    return platform::keyboard::lockKeyFlags().value_or(0) & platform::keyboard::kNumLock;
}

void AppKeyboardHost::setNumLock(bool on) { platform::keyboard::setLockKey(platform::keyboard::kNumLock, on); }

// On false the caller's byte is left untouched, so it must not be used without checking the
// result.
bool AppKeyboardHost::lightsByte(uint8_t &lights) const
{
    session::profile::CProfile *profile = sessionProfile(m_frame);
    if (!profile)
        return false;
    lights = profile->GetScanSt(true, false);
    return true;
}

void AppKeyboardHost::updateLights()
{
    if (session::profile::CProfile *profile = sessionProfile(m_frame))
        profile->UpdateLights(true);
}

void AppKeyboardHost::kbdLayoutTick()
{
    if (m_frame)
        m_frame->KbdLayoutTick();
}

void AppKeyboardHost::setPasting(bool on)
{
    // The old state has to be read before the base class changes it. ToggleLockKeys flips the
    // keys, so it may run only on a real change: for the calls true, true, false it runs on the
    // first and the third, and a repeated true does not undo the first flip.
    const bool was = isPasting();
    SessionKeyboardHost::setPasting(on);
    // Typed text must not meet the host's Caps Lock, and Alt-keypad typing needs its Num Lock.
    if (on != was && isConnected() && m_frame && m_frame->terminalView())
        m_frame->terminalView()->keyboard().ToggleLockKeys();
}

bool AppKeyboardHost::askStopPaste()
{
    return QWSMessageBox(ids::kAskStopPaste, msgbox::kYesNo | msgbox::kIconQuestion) == msgbox::kIdYes;
}

// Without a frame even the status text is left alone. At the end the menu is worked out again by
// UpdateSessionMenu rather than simply enabled, because the session's state may have changed
// during the paste.
void AppKeyboardHost::pasteRunning(bool running)
{
    if (!m_frame)
        return;
    if (running) {
        m_frame->EnableSessionMenu(false, false);
        SetStatusTextId(ids::kPasting);
    } else {
        SetStatusTextId(kIdleMessage);
        m_frame->UpdateSessionMenu();
    }
}

const terminal::ui::ViewProfile *AppKeyboardHost::profile() const
{
    const session::profile::CProfile *p = sessionProfile(m_frame);
    if (!p)
        return nullptr;
    // The result points into this one member, which is why it is mutable. The pointer stays valid
    // as long as this host, but the next call overwrites the values, so a caller that wants to
    // compare old and new must copy them first.
    terminal::ui::ViewProfile &v = m_viewProfile;
    v.cols = p->m_nCols;
    v.rows = p->m_nRows;
    v.hideModeDisplay = p->m_bHideModeDisplay;
    v.blockMode = p->m_bBlockMode;
    v.coupleH = p->m_bCoupleH;
    v.coupleV = p->m_bCoupleV;
    v.fontAdjust = p->m_bFontAdjust;
    const session::profile::LogFont &f = p->m_lfFont;
    // The font is filled by position, so the order here must follow the field order of the view's
    // font type. The three style values become plain booleans through the tests against 0.
    v.font = {f.height, f.width, f.weight, f.italic != 0, f.underline != 0, f.strikeOut != 0,
              f.charSet, f.outPrecision, f.pitchAndFamily, f.faceName};
    v.colors = p->m_Colors;
    v.attrFore = p->m_AttrFg;
    v.attrBack = p->m_AttrBg;
    return &v;
}

void AppKeyboardHost::pasteLineHook()
{
    if (m_frame)
        m_frame->PasteLineHook();
}

bool AppKeyboardHost::specialKeyToHost(terminal::ui::SpecialKey key) const
{
    const session::profile::CProfile *p = sessionProfile(m_frame);
    // Without a profile the answer is false, so no special key is claimed for the host.
    return p && p->IsSpecialKeyEnabled(int(key));
}

// True tells the caller that the key was used up by opening the menu. m_frame needs no test of its
// own before OpenMenuByKey, because a profile can only have come from a frame that is set.
bool AppKeyboardHost::takeAccelerator(uint8_t virtualKey)
{
    const session::profile::CProfile *p = sessionProfile(m_frame);
    if (!p || !p->IsAcceleratorPressed(virtualKey))
        return false;
    m_frame->OpenMenuByKey();
    return true;
}

} // namespace app::ui
