// Activity bits, window state and prompts with memory; see CActivity.h.
#include "shell/CActivity.h"

#include "shell/CDebug.h"
#include "shell/CSettingsStore.h"
#include "shell/LockSema.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"

#include "platform/namedlock.h"
#include "platform/resources.h"
#include "support/MsgBoxCheck.h"
#include "support/MsgBoxes.h"
#include "support/StrPrintf.h"

#include <chrono>

namespace app {

namespace {

// FilterWhileBusy holds these messages back while a host program or a media wait runs; during a
// demo replay the same group only leads to the stop question.
bool isCloseKind(uint32_t m)
{
    return m == wm::WM_CLOSE || m == wm::WM_QUIT || m == wm::WM_CLOSEREQUEST || m == wm::WM_SAFEEXIT
           || m == wm::WM_USER + 2593;
}

} // namespace

CActivity::CActivity(CSettingsStore *settings) : m_settings(settings)
{
    // The default box shows a check box only when both the label and the result pointer are given;
    // with either one null it falls back to the plain box. It ignores the caption and always
    // returns an answer, so the failure branch in ExtMsgBox is reached only with a replacement
    // handler.
    checkBox = [](const std::string &text, const std::string &, unsigned type, const std::string *checkText,
                  bool *checked) {
        if (checkText && checked)
            return std::optional<int>(ZAV_CheckMsgBox(text, type, *checkText, *checked));
        return std::optional<int>(QWSMessageBox(text, type, 9508, false));
    };
}

// Defined here because the header only forward-declares NamedLock, and the unique_ptr needs the
// complete type to delete it.
CActivity::~CActivity() = default;

// Sets or clears activity bits. The cancel flag stays owned by the caller and must remain valid
// until its bit is cleared, because AskToStopActivity writes through the stored pointer. Turning a
// bit on without a text keeps the text already there.
void CActivity::SetActivity(uint32_t bits, bool on, const char *text, int *cancelFlag)
{
    if (on) {
        m_dwActivity |= bits;
        if (text)
            m_strActivityText = text;
        // The pointer is stored only when exactly one of these bits is passed; a combined mask
        // such as 0x40001 stores none. Clearing below tests each bit separately, so a combined
        // mask does drop both pointers.
        if (bits == activity::kHostProgram)
            m_pCancelFlag1 = cancelFlag;
        else if (bits == activity::kMediaWait)
            m_pCancelFlag40000 = cancelFlag;
        // A cancel left over from an earlier run would otherwise stop the new operation at once.
        if (cancelFlag)
            *cancelFlag = 0;
        return;
    }
    m_dwActivity &= ~bits;
    // Overlapping operations share one text, so it goes only with the last bit.
    if (!m_dwActivity)
        m_strActivityText.clear();
    if (bits & activity::kHostProgram)
        m_pCancelFlag1 = nullptr;
    if (bits & activity::kMediaWait)
        m_pCancelFlag40000 = nullptr;
    // Carries out an exit that IsActivity noted while the busy bit was set. It is posted, not run
    // here, so the caller can finish its own work first.
    if ((bits & activity::kBusy) && m_bExitRequested && hasMainWindow && hasMainWindow() && postToMainWindow)
        postToMainWindow(wm::WM_SAFEEXIT);
}

// Returns the bits of the mask that are set: activity 0x9 with mask 0x8 gives 0x8. With noteExit,
// an exit is remembered only if the busy bit is both asked about and set.
uint32_t CActivity::IsActivity(uint32_t mask, bool noteExit)
{
    if (noteExit && (mask & activity::kBusy) && (m_dwActivity & activity::kBusy))
        m_bExitRequested = true;
    return m_dwActivity & mask;
}

// Returns true only when the user picks Cancel, which here means stopping the operation; OK lets
// it go on. m_asking keeps a second question from opening on top of the first.
bool CActivity::AskToStopActivity()
{
    if (m_asking || m_strActivityText.empty()
        || !(m_dwActivity & (activity::kHostProgram | activity::kDemoReplay | activity::kMediaWait)))
        return false;
    m_asking = true;
    const int answer = QWSMessageBox(m_strActivityText, msgbox::kOkCancel);
    m_asking = false;
    if (answer != msgbox::kIdCancel)
        return false;
    // The bits are read again because the operation may have ended while the box was open. A
    // replay is stopped by clearing its bit, the other two by raising the flag they were started
    // with.
    if (m_dwActivity & activity::kDemoReplay)
        m_dwActivity &= ~activity::kDemoReplay;
    else if ((m_dwActivity & activity::kHostProgram) && m_pCancelFlag1)
        *m_pCancelFlag1 = 1;
    else if ((m_dwActivity & activity::kMediaWait) && m_pCancelFlag40000)
        *m_pCancelFlag40000 = 1;
    return true;
}

// True means the message may go on, false that it is held. While the question is open everything
// passes, so nothing is held or asked twice.
bool CActivity::FilterWhileBusy(uint32_t message, bool ask)
{
    if (!m_dwActivity || m_asking)
        return true;
    if (m_dwActivity & activity::kDemoReplay) {
        if (isCloseKind(message) || message == wm::WM_CHAR) {
            if (ask)
                AskToStopActivity();
            return true;
        }
        return true;
    }
    if (m_dwActivity & (activity::kHostProgram | activity::kMediaWait)) {
        // Typed characters are held too, unless mouse selection mode is on; without that callback
        // they count as held.
        const bool held = isCloseKind(message) || message == wm::WM_USER + 2594
                          || (message == wm::WM_CHAR && !(mouseSelectionMode && mouseSelectionMode()));
        if (held) {
            if (ask)
                AskToStopActivity();
            // Held even if the user has just agreed to stop, since the operation has only been
            // signalled and may still be running.
            return false;
        }
    }
    return true;
}

// The callback runs first, so it still sees the old state bits, and any it sets are wiped with the
// rest.
void CActivity::ResetWndState()
{
    if (resetEmulationState)
        resetEmulationState();
    m_wWndState = 0;
}

// The kDisconnecting bit records that this object holds the lock: taking twice locks once, and
// releasing without holding does nothing. Change that bit only here, because if SetActivity
// cleared it, the release would skip the unlock.
bool CActivity::LockDisconnecting(bool take)
{
    if (!m_disconnecting) {
        try {
            m_disconnecting = std::make_unique<platform::NamedLock>("QWS_DISCONNECTING_SEMA");
        } catch (const std::exception &) {
            // With no lock object, taking fails, while releasing succeeds because nothing is held.
            return !take;
        }
    }
    if (take) {
        if (m_dwActivity & activity::kDisconnecting)
            return true;
        if (!lockHost || !LockSema(m_disconnecting.get(), *lockHost, instances, false))
            return false;
        m_dwActivity |= activity::kDisconnecting;
        return true;
    }
    if (m_dwActivity & activity::kDisconnecting) {
        m_dwActivity &= ~activity::kDisconnecting;
        m_disconnecting->unlock();
    }
    return true;
}

// Asks, or returns the default answer of the box type when the user has opted out. The stored
// setting says whether to ask, while dontAsk has the opposite sense; when both are given, the
// setting decides.
int CActivity::ExtMsgBox(const std::string &text, std::string_view promptKey, unsigned type, std::string_view caption,
                         int *dontAsk, const std::string *checkText)
{
    const int defaultAnswer = DefaultMsgAnswer(type);
    bool ask = true;
    if (!promptKey.empty() && m_settings)
        ask = m_settings->ReadFrameInfoYesNo(promptKey, true);
    else if (dontAsk)
        ask = !*dontAsk;
    const std::string key(promptKey);
    CDebug::TrzPrintf(theDebug, "\n*******\nExtMsgBox(%s)\n0x%x - \nPrompt=%s (flag='%s')", text.c_str(), type,
                      ask ? "YES" : "NO", key.c_str());
    int answer = defaultAnswer;
    const auto start = std::chrono::steady_clock::now();
    if (ask) {
        bool checked = false;
        const bool withCheck = checkText || dontAsk || !promptKey.empty();
        const std::string shownCaption = caption.empty() ? text : std::string(caption);
        static const std::string kDontAskAgain = "Do not ask again";
        const auto shown = checkBox(text, shownCaption, type,
                                    withCheck ? (checkText ? checkText : &kDontAskAgain) : nullptr,
                                    withCheck ? &checked : nullptr);
        if (!shown) {
            CDebug::TrzPrintf(theDebug, "%s", "\nConversion from Std to Ext MsgBox did fail !!!!!!");
            // Leaves before anything is stored, so the question comes up again next time.
            return defaultAnswer;
        }
        answer = *shown;
        if (withCheck) {
            ask = !checked;
            if (dontAsk)
                *dontAsk = checked;
        }
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    CDebug::TrzPrintf(theDebug, "\nAnswer=%d %s [Elapsed=%lld secs]\nPrompt Next Time=%s\n********\n", answer, "",
                      static_cast<long long>(seconds), ask ? "YES" : "NO");
    if (!promptKey.empty() && m_settings)
        m_settings->WriteFrameInfoYesNo(promptKey, ask);
    return answer;
}

// The type also decides the answer when the box is skipped, because ExtMsgBox derives its default
// from it.
int CActivity::ExtMsgBoxYesNo(const std::string &text, std::string_view promptKey, bool defaultYes,
                              std::string_view caption, int *dontAsk, const std::string *checkText)
{
    const unsigned type = msgbox::kYesNo | (defaultYes ? msgbox::kIconQuestion : msgbox::kDefButton2);
    return ExtMsgBox(text, promptKey, type, caption, dontAsk, checkText);
}

// The key does not contain the name, so one opt-out covers every name.
int CActivity::PromptQWindowsPreferred(std::string_view name, bool defaultYes)
{
    const std::string text = fillText(BoxText(ids::kQWindowsPreferredText), {name});
    const std::string caption = BoxText(ids::kQWindowsPreferredCaption);
    return ExtMsgBoxYesNo(text, "Q-Windows Preferred Prompted", defaultYes, caption, nullptr, nullptr);
}

// A given word replaces genOptions as the place of the opt-out bit. The trace is written before
// that bit is tested, so suppressed warnings still show up in it.
void CActivity::WarnUnsupported(const std::string &text, const std::string &detail, int n1, int n2, uint32_t bit,
                                uint32_t *word)
{
    if (verboseTrace)
        CDebug::DbgPrintf(theDebug, "\nERROR----\n%s\n%s\n-------\n", text.c_str(), detail.c_str());
    uint32_t *flags = word ? word : genOptions;
    if (!flags || (*flags & bit) || !unsupportedDialog)
        return;
    if (unsupportedDialog(text, detail, n1, n2))
        *flags |= bit;
    else
        *flags &= ~bit;
}

} // namespace app
