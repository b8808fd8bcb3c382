/*
 * Plays session scripts into the running session and records new ones from it. Both directions use
 * a terminal::CScript, which gets this object as its host and reaches the session, the clock, the
 * event pump and the message boxes through it. A play is queued and then runs inside PlayFile,
 * while a recording is fed by RecordSend and RecordAccount as things happen. The player object
 * stays after its play until the next one replaces it, so its finished state tells whether a play
 * runs; the recorder exists only while recording.
 */
#include "app/frame/ScriptPlayback.h"

#include <QProgressDialog>
#include <QTimer>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "shell/CDebug.h"
#include "shell/QWSMessageBox.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "app/base/FrameIds.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "platform/pathchecks.h"
#include "terminal/ui/COrvexwsView.h"

namespace app::ui {

ScriptPlayback::ScriptPlayback(COrvexwsApp &app) : m_app(app) {}

ScriptPlayback::~ScriptPlayback()
{
    // A play pumping events ends at its next check before its object goes.
    if (m_player && !m_player->finished()) {
        m_player->Stop();
        while (!m_player->finished())
            PumpOne();
    }
}

// A request during a running play is dropped without a message. Otherwise the caller gets control
// back at once and the play starts from the event loop.
void ScriptPlayback::Play(const std::filesystem::path &file)
{
    if (m_player && !m_player->finished())
        return;
    QTimer::singleShot(0, [this, file] {
        m_player = std::make_unique<terminal::CScript>(file, terminal::CScript::Play, *this);
        // Only an error with a known cause brings up a box; a play that ends in another state ends
        // quietly.
        if (!m_player->PlayFile() && m_player->state() == terminal::CScript::Error &&
            !m_player->errorCause().empty())
            QWSMessageBox(file.string() + ": " + m_player->errorCause(), msgbox::kOk);
        // Done after failures as well, so the next play gets a fresh box with its own file name
        // and no earlier cancel in it.
        EndProgress();
    });
}

bool ScriptPlayback::StartRecording(const std::filesystem::path &file)
{
    // Recording and playing exclude each other here, so a script's own sends do not start out
    // being recorded into another.
    if (m_recorder || IsPlaying())
        return false;
    // A recording starts a new file, readable by its owner only (it holds what was typed).
    std::error_code ec;
    // A file that does not exist is no error, and with ec a failed removal does not throw.
    std::filesystem::remove(file, ec);
    // The descriptor only serves to create the file; it is closed again and CScript gets the path.
    const int fd = platform::CreateNewFile(file);
    if (fd < 0) {
        ShowError(file.string() + ": " + std::strerror(errno));
        return false;
    }
    ::close(fd);
    m_recorder = std::make_unique<terminal::CScript>(file, terminal::CScript::Record, *this);
    CDebug::TrzPrintf(theDebug, "\nScript recording into %s", file.string().c_str());
    return true;
}

void ScriptPlayback::Stop()
{
    // The player is only told to stop and is kept, since its PlayFile may still be on the call
    // stack. The recorder is destroyed at once.
    if (m_player)
        m_player->Stop();
    if (m_recorder) {
        CDebug::TrzPrintf(theDebug, "\nScript recording ended");
        m_recorder.reset();
    }
}

// Returns false quietly when nothing is being recorded, so callers may report each send without
// asking first. The first failed write ends the recording, which gives one error box instead of
// one for each later event.
bool ScriptPlayback::record(uint8_t type, std::span<const uint8_t> data, uint32_t value)
{
    if (!m_recorder)
        return false;
    if (m_recorder->RecordEvent(type, data, value) != 1) {
        ShowError("The script recording stopped: the file could not be written.");
        m_recorder.reset();
        return false;
    }
    return true;
}

void ScriptPlayback::RecordSend(std::span<const uint8_t> bytes, uint16_t pacing)
{
    if (record(terminal::scriptSend, bytes, pacing))
        CDebug::TrzPrintf(theDebug, "\nScript recorded %u bytes (pacing %u)", unsigned(bytes.size()), unsigned(pacing));
}

// The bytes are a temporary that lives until record returns.
void ScriptPlayback::RecordAccount(const terminal::ScriptAccount &now)
{
    if (record(terminal::scriptAccount, now.ToBytes(), 0))
        CDebug::TrzPrintf(theDebug, "\nScript recorded the host's account %s, program %s", now.account.c_str(),
                          now.program.c_str());
}

void ScriptPlayback::ShowProgress(const std::filesystem::path &file, unsigned percent)
{
    if (!m_progress) {
        m_progress = std::make_unique<QProgressDialog>(QString::fromStdString(file.filename().string()),
                                                       QStringLiteral("Cancel"), 0, 100);
        m_progress->setWindowTitle(QStringLiteral("Session Script"));
        m_progress->setMinimumDuration(0);
        // By default the box resets and hides itself on reaching 100; with both switched off it
        // stays until EndProgress.
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
    }
    m_progress->setValue(int(percent));
}

void ScriptPlayback::EndProgress() { m_progress.reset(); }

// Without a box nothing can have been cancelled, so this is false until the first ShowProgress.
bool ScriptPlayback::Cancelled() const { return m_progress && m_progress->wasCanceled(); }

bool ScriptPlayback::EmulationSend(std::span<const uint8_t> bytes, uint16_t option)
{
    // Only a full send counts: 10 bytes with a result of 9, or a negative one, is a failure.
    return m_app.EmulationSend(bytes.data(), bytes.size(), option) == long(bytes.size());
}

uint64_t ScriptPlayback::tickMs() const
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set; only differences between two
    // values mean anything.
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ScriptPlayback::PumpOne()
{
    // The condition never holds, so the limit of 10 milliseconds ends the wait.
    platform::pumpUntil([] { return false; }, std::chrono::milliseconds(10));
}

// Read from the view at each call; nothing when there is no frame or it has no terminal view.
std::optional<terminal::ScriptAccount> ScriptPlayback::CurrentAccount() const
{
    CMainFrame *frame = m_app.mainFrame();
    const terminal::ui::COrvexwsView *view = frame ? frame->terminalView() : nullptr;
    if (!view)
        return std::nullopt;
    return terminal::ScriptAccount{view->hostAccountNumber(), view->hostAccount(), view->hostProgram()};
}

// A text goes out as message number 0 with its bytes attached, an empty one as kIdleMessage with
// no bytes. Without a main frame the text is dropped.
void ScriptPlayback::StatusText(std::string_view text)
{
    // An empty text puts the idle text back.
    if (CMainFrame *frame = m_app.mainFrame())
        platform::sendMessage(frame->id(), wm::WM_SETMESSAGESTRING, text.empty() ? kIdleMessage : 0, 0,
                              std::vector<uint8_t>(text.begin(), text.end()));
}

void ScriptPlayback::ShowError(std::string_view text) { QWSMessageBox(std::string(text), msgbox::kOk); }

} // namespace app::ui
