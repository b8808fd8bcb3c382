#include "app/frame/DesignerHostLink.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include "app/frame/CMainFrame.h"
#include "app/base/FrameSession.h"
#include "designer/DesignerStrings.h"
#include "remotegui/DwmLocalCreators.h"
#include "remotegui/RemoteGuiConnection.h"
#include "remotegui/ui/HostControl.h"
#include "session/SessionRequests.h"
#include "shell/QWSMessageBox.h"
#include "transfer/FtxServices.h"
#include "transfer/TransferOwner.h"

namespace app::ui {

namespace {

// What a run request carries for a plain command.
constexpr uint16_t kExecuteMode = 0;

} // namespace

// Tells once, from the event loop, that the user closed the form's window (its close box, or
// Esc, which a host form answers with its Terminate event): the test run's form belongs to no
// host program, so closing it ends the run instead of reaching a host.
class DesignerHostLink::CloseWatch final : public QObject {
public:
    CloseWatch(QWidget *form, std::function<void()> ended) : QObject(form), m_ended(std::move(ended))
    {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const bool escape = event->type() == QEvent::KeyPress &&
                            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
        if ((event->type() == QEvent::Close || escape) && m_ended) {
            QTimer::singleShot(0, parent(), [ended = std::move(m_ended)] { ended(); });
            m_ended = nullptr;
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_ended;
};

DesignerHostLink::DesignerHostLink(CMainFrame &frame) : m_frame(frame) {}

DesignerHostLink::~DesignerHostLink() = default;

bool DesignerHostLink::Connected() const { return m_frame.IsConnected(); }

bool DesignerHostLink::CanSend() const
{
    return Connected() && m_frame.terminalView() && m_frame.session() &&
           !m_frame.session()->HostLogin().empty();
}

int DesignerHostLink::RunOnHost(const std::string &command, std::string &error)
{
    if (command.empty()) {
        error = designer::LoadDesignerString(designer::kStrNoCommand);
        return -1;
    }
    const auto values = m_frame.IsConnected() && m_frame.session() ? m_frame.session()->PacketValues() : std::nullopt;
    if (!values)
        return -1;
    session::CPacketExecORVEXApp run(&*values, command, kExecuteMode, {}, {});
    if (!run.Do())
        return -1;
    return run.rc() != 0 ? run.rc() : run.result();
}

bool DesignerHostLink::SendFile(const std::string &localPath, const std::string &hostName)
{
    const FrameSession *session = m_frame.session();
    const std::optional<transfer::FtxLink> link = session ? session->FtxLinkValues() : std::nullopt;
    if (!link || !CanSend())
        return false;
    // The user agreed to replace the host's file before the transfer starts.
    transfer::QuietTransferOwner owner(transfer::opt::kReplace | transfer::opt::kQuiet);
    const transfer::FtxJob job{localPath, hostName, transfer::CTransferFile::kSend, owner.optionsWord(),
                               transfer::TranslateMode::None};
    const uint16_t result = transfer::RunFtx(*link, owner, job);
    if (result != 0 && !owner.lastError.empty())
        QWSMessageBox(owner.lastError, msgbox::kOk | msgbox::kIconExclamation);
    return result == 0;
}

remotegui::DwmLocalCreators *DesignerHostLink::Creators::For(remotegui::CDwm *dwm)
{
    if (dwm != of) {
        creators = dwm ? std::make_unique<remotegui::DwmLocalCreators>(*dwm) : nullptr;
        of = dwm;
    }
    return creators.get();
}

designer::LocalCreators *DesignerHostLink::LiveCreators(bool preview)
{
    // A preview's executor sends its answers and events nowhere.
    if (preview)
        return m_preview.For(&m_frame.remoteGui().ReplayExecutor());
    return m_live.For(m_frame.IsConnected() ? m_frame.remoteGui().live() : nullptr);
}

void DesignerHostLink::WatchLiveForm(designer::LocalCreators &creators, int window, std::function<void()> ended)
{
    Creators &made = &creators == m_preview.creators.get() ? m_preview : m_live;
    m_running = made.creators.get();
    m_runningOn = made.of;
    QWidget *form = m_runningOn ? remotegui::ui::WidgetOf(m_runningOn->LookupWindow(window)) : nullptr;
    if (!form) {
        // Nothing to watch: the run ends at once.
        QTimer::singleShot(0, [ended = std::move(ended)] { ended(); });
        return;
    }
    m_watch = new CloseWatch(form, std::move(ended));
}

void DesignerHostLink::CloseLiveForm(int window)
{
    delete m_watch.data();
    // The executor may have gone with the connection meanwhile, and its forms with it.
    const bool stillThere = m_running && (m_runningOn == m_preview.of || m_runningOn == m_frame.remoteGui().live());
    if (stillThere)
        m_running->commands().LocalClose(window);
    m_running = nullptr;
    m_runningOn = nullptr;
}

} // namespace app::ui
