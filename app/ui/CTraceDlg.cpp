// The trace dialog; see CTraceDlg.h.
#include "app/ui/CTraceDlg.h"

#include "shell/CDebug.h"
#include "app/ui/NotAvailable.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace app::ui {

namespace {

constexpr std::array<const char *, 8> kLabels = {"Host input",   "Emulation classes", "Output to the host",
                                                 "Trace file",   "Record emulation demo", "Service packets (UDP)",
                                                 "Packet exchange", "Record remote-GUI demo"};

std::array<uint32_t *, 8> switchesOf(CDebug &d)
{
    return {&d.m_bInDbg, &d.m_bClassDbg, &d.m_bOutDbg, &d.m_bTrace, &d.m_bBinDbg, &d.m_bUdpDbg, &d.m_bRwmDbg,
            &d.m_bDwmBinDbg};
}

} // namespace

CTraceDlg::CTraceDlg(CDebug &debug, bool traceFileOption, QWidget *parent) : QDialog(parent), m_debug(debug)
{
    setObjectName("TraceSwitches");
    setWindowTitle("Trace Switches");
    m_debug.SyncTraceSwitch();
    auto *layout = new QVBoxLayout(this);
    const auto switches = switchesOf(m_debug);
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i] = new QCheckBox(kLabels[i], this);
        m_boxes[i]->setProperty("ctlId", kSwitchIds[i]);
        m_boxes[i]->setChecked(*switches[i] != 0);
        layout->addWidget(m_boxes[i]);
    }
    // The trace file follows the option word while it asks for one.
    m_boxes[3]->setEnabled(!traceFileOption);

    auto *script = new QHBoxLayout;
    auto *play = new QRadioButton("Play script", this);
    auto *record = new QRadioButton("Record script", this);
    play->setChecked(true);
    auto *start = new QPushButton("Start Script", this);
    auto *stop = new QPushButton("Stop Script", this);
    stop->hide(); // no script runs
    for (QWidget *w : {static_cast<QWidget *>(play), static_cast<QWidget *>(record), static_cast<QWidget *>(start),
                       static_cast<QWidget *>(stop)})
        script->addWidget(w);
    connect(start, &QPushButton::clicked, this, [] { NotAvailableYet(Feature::Scripts); });
    layout->addLayout(script);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTraceDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QCheckBox *CTraceDlg::switchBox(int id) const
{
    for (size_t i = 0; i < kSwitchIds.size(); ++i)
        if (kSwitchIds[i] == id)
            return m_boxes[i];
    return nullptr;
}

void CTraceDlg::accept()
{
    const auto switches = switchesOf(m_debug);
    for (size_t i = 0; i < m_boxes.size(); ++i)
        *switches[i] = m_boxes[i]->isChecked() ? 1 : 0;
    QDialog::accept();
}

} // namespace app::ui
