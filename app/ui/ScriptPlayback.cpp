/*
 * Plays one session script at a time and serves as the script's host. Play puts the start off to
 * the event loop; the running CScript then calls back here to send bytes, read the clock, pump
 * events and show texts. Because events are pumped during a play, other program code, this
 * object's destructor included, can run before PlayFile returns.
 */
#include "app/ui/ScriptPlayback.h"

#include <QTimer>
#include <chrono>

#include "shell/QWSMessageBox.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/FrameIds.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "terminal/ui/COrvexwsView.h"

namespace app::ui {

ScriptPlayback::ScriptPlayback(COrvexwsApp &app) : m_app(app) {}

ScriptPlayback::~ScriptPlayback()
{
    // A play pumping events ends at its next check before its object goes.
    if (m_player && !m_player->finished()) {
        // Stop alone does not finish the play, so events are pumped until the player reports its
        // end.
        m_player->Stop();
        while (!m_player->finished())
            PumpOne();
    }
}

void ScriptPlayback::Play(const std::filesystem::path &file)
{
    if (m_player && !m_player->finished())
        return;
    // The path is captured by value, since the caller's reference may be gone when the timer
    // fires.
    QTimer::singleShot(0, [this, file] {
        m_player = std::make_unique<terminal::CScript>(file, terminal::CScript::Play, *this);
        // A play that fails without reaching the Error state, or without a cause, ends with no
        // message.
        if (!m_player->PlayFile() && m_player->state() == terminal::CScript::Error &&
            !m_player->errorCause().empty())
            QWSMessageBox(file.string() + ": " + m_player->errorCause(), msgbox::kOk);
    });
}

bool ScriptPlayback::EmulationSend(std::span<const uint8_t> bytes, uint16_t option)
{
    // A partial send counts as failure: 7 of 10 bytes gives false.
    return m_app.EmulationSend(bytes.data(), bytes.size(), option) == long(bytes.size());
}

uint64_t ScriptPlayback::tickMs() const
{
    using namespace std::chrono;
    // The steady clock ignores changes of the system time, so differences between two readings
    // stay usable for waits.
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ScriptPlayback::PumpOne()
{
    // The condition is never true, so the 10 ms limit is what ends the pumping.
    platform::pumpUntil([] { return false; }, std::chrono::milliseconds(10));
}

std::optional<terminal::ScriptAccount> ScriptPlayback::CurrentAccount() const
{
    CMainFrame *frame = m_app.mainFrame();
    const terminal::ui::COrvexwsView *view = frame ? frame->terminalView() : nullptr;
    if (!view)
        return std::nullopt;
    return terminal::ScriptAccount{view->hostAccountNumber(), view->hostAccount(), view->hostProgram()};
}

void ScriptPlayback::StatusText(std::string_view text)
{
    // An empty text puts the idle text back.
    if (CMainFrame *frame = m_app.mainFrame())
        platform::sendMessage(frame->id(), wm::WM_SETMESSAGESTRING, text.empty() ? kIdleMessage : 0, 0,
                              std::vector<uint8_t>(text.begin(), text.end()));
}

void ScriptPlayback::ShowError(std::string_view text) { QWSMessageBox(std::string(text), msgbox::kOk); }

} // namespace app::ui
