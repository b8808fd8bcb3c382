// The name resolution dialog; see CSockDlg.h.
#include "connection/ui/CSockDlg.h"

#include "session/SessionShell.h"
#include "session/SessionTrace.h"
#include "connection/ui/SessionDialogs.h"

#include "platform/messagepump.h"
#include "platform/resources.h"

#include <QApplication>
#include <QString>
#include <QTimer>

#include <netdb.h>

#include <cstdio>

namespace connection::ui {

// Resolves a host name while a window shows the time left and offers Cancel. ResolveHostName does
// the whole run: it shows the window, starts the one-second timer, waits in the resolver and hides
// the window again. Cancel reaches that wait through the shared flag session::packetcanceled, so
// the flag's former value is kept and put back after a cancel.
CSockDlg::CSockDlg(QWidget *parent) : CTemplateDlg((RegisterSessionDialogs(), kTemplate), parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(1000);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { onTick(); });
}

CSockDlg::~CSockDlg() = default;

bool CSockDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    SetDlgItemText(kCaption, std::string(platform::resources::text(ids::kResolving)));
    SetDlgItemText(kHostName, m_name);
    showCountDown();
    return true;
}

void CSockDlg::showCountDown()
{
    char text[16];
    // 75 seconds left are shown as "01:15".
    std::snprintf(text, sizeof text, "%02u:%02u", m_secondsLeft / 60, m_secondsLeft % 60);
    SetDlgItemText(kCountDown, text);
}

void CSockDlg::onTick()
{
    // The counter is unsigned and would wrap below zero; 0 also marks the time-out for
    // ResolveHostName.
    if (m_secondsLeft > 0)
        --m_secondsLeft;
    showCountDown();
}

// The base class is not called, so the window stays until ResolveHostName hides it.
void CSockDlg::OnCancel()
{
    m_cancelled = true;
    // The resolver's wait watches the packets' cancel flag.
    session::packetcanceled = true;
    m_timer->stop();
}

std::optional<connection::HostEntry> CSockDlg::ResolveHostName(const std::string &name)
{
    m_name = name;
    m_cancelled = false;
    m_secondsLeft = connection::HostResolver::kTimeoutSeconds;
    setWindowModality(Qt::ApplicationModal);
    show();
    m_timer->start();
    const bool cancelledBefore = session::packetcanceled;
    const uint64_t started = session::shell().clock().nowMs();
    int error = 0;
    std::optional<connection::HostEntry> entry = connection::HostResolver::ResolveHostName(name, m_secondsLeft, &error);
    m_timer->stop();
    if (m_cancelled) {
        // The cancel was this dialog's own; the session's next wait starts afresh.
        session::packetcanceled = cancelledBefore;
        // An entry that arrived along with the cancel is dropped, so the caller sees a cancel as
        // no result.
        entry.reset();
    } else if (entry) {
        session::trace("\nName '%s' solved in %u sec", name.c_str(), unsigned((session::shell().clock().nowMs() - started) / 1000));
    } else if (m_secondsLeft > 0) {
        // The notice of a failed look-up stays a moment; Cancel takes it away at once.
        const QString text = QString::fromUtf8(platform::resources::text(ids::kResolveFailed).data())
                                 .arg(error)
                                 .arg(QString::fromLocal8Bit(::gai_strerror(error)));
        SetDlgItemText(kCountDown, text.toStdString());
        session::trace("\nFailed to solve '%s' name: %s", name.c_str(), text.toStdString().c_str());
        // Events are still handled during this pause, so Cancel works and may set the shared flag,
        // which is why it is put back next.
        platform::pumpUntil([this] { return m_cancelled; }, std::chrono::seconds(kFailureSeconds));
        session::packetcanceled = cancelledBefore;
    } else {
        session::trace("\nFailed to solve '%s' name: Timeout %u sec", name.c_str(), connection::HostResolver::kTimeoutSeconds);
    }
    hide();
    return entry;
}

// Each look-up gets a dialog of its own. Only the first address is used, and an entry without
// addresses counts as a failure.
connection::HostNameResolver CSockDlg::Resolver()
{
    return [](const std::string &name) -> std::optional<std::string> {
        CSockDlg dialog(QApplication::activeWindow());
        const std::optional<connection::HostEntry> entry = dialog.ResolveHostName(name);
        if (!entry || entry->addresses.empty())
            return std::nullopt;
        return connection::addressText(entry->addresses.front());
    };
}

} // namespace connection::ui
