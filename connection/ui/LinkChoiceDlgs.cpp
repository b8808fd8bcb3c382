// The link choices of the session cycle; see LinkChoiceDlgs.h.
#include "connection/ui/LinkChoiceDlgs.h"

#include "shell/ui/DialogHost.h"
#include "session/SessionTrace.h"
#include "connection/CycleShell.h"
#include "connection/ui/SessionDialogs.h"

#include <QLabel>
#include <QRadioButton>
#include <QTimer>

namespace connection::ui {

CDwmOrUdp::CDwmOrUdp(int choice, QWidget *parent)
    : CTemplateDlg((RegisterSessionDialogs(), kTemplate), parent), m_nChoice(choice)
{}

void CDwmOrUdp::DoDataExchange(app::ui::DataExchange &dx) { DDX_Radio(dx, kFirstChoice, 2, m_nChoice); }

CServerFailed::CServerFailed(std::string name, std::string address, uint16_t port, QWidget *parent)
    : CTemplateDlg((RegisterSessionDialogs(), kTemplate), parent), m_wPort(port), m_name(std::move(name)),
      m_address(std::move(address))
{}

bool CServerFailed::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    const connection::CycleShell &app = connection::cycleShell();
    // The templates' texts are the formats.
    if (auto *text = item<QLabel>(kText))
        text->setText(text->text().arg(QString::fromStdString(m_name), QString::fromStdString(m_address)).arg(m_wPort));
    const uint16_t ports[2] = {app.classicPort(), app.ndwmPort()};
    for (int i = 0; i < 2; ++i)
        if (auto *radio = item<QRadioButton>(kClassicPort + i)) {
            radio->setText(radio->text().arg(ports[i]));
            radio->setChecked(m_wPort == ports[i]);
        }
    const bool showPorts = (app.extOptions() & kShowPortsExt) != 0;
    for (const int id : {kTryAgainOn, kClassicPort, kQWindowsPort})
        if (QWidget *w = GetDlgItem(id))
            w->setVisible(showPorts);
    const app::ui::DialogHost *host = app::ui::dialogHost();
    if (const unsigned seconds = host ? host->dialogTimeoutSeconds() : 0) {
        m_timeout = new QTimer(this);
        m_timeout->setSingleShot(true);
        QObject::connect(m_timeout, &QTimer::timeout, this, [this] {
            session::trace("\nCServerFailed() TIMEOUT !!!!!");
            retry();
        });
        m_timeout->start(std::chrono::seconds(seconds));
    }
    return true;
}

void CServerFailed::OnCommand(int id)
{
    if (id == kRetry)
        retry();
}

void CServerFailed::retry()
{
    if (m_timeout)
        m_timeout->stop();
    const connection::CycleShell &app = connection::cycleShell();
    if (auto *r = item<QRadioButton>(kClassicPort); r && r->isChecked())
        m_wPort = app.classicPort();
    else if (auto *q = item<QRadioButton>(kQWindowsPort); q && q->isChecked())
        m_wPort = app.ndwmPort();
    EndDialog(kRetry);
}

} // namespace connection::ui
