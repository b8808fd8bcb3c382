// The trace dialog; see CTraceDlg.h.
#include "app/diagnostics/CTraceDlg.h"

#include "shell/CDebug.h"
#include "shell/QWSMessageBox.h"

#include "terminal/CScript.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace app::ui {

namespace {

// Captions by position: entry i belongs with kSwitchIds[i] and with the flag at index i of
// switchesOf(), so adding or moving a switch means changing all three alike. The constructor also
// picks the trace file box by its index, 3.
constexpr std::array<const char *, 8> kLabels = {"Host input",   "Emulation classes", "Output to the host",
                                                 "Trace file",   "Record emulation demo", "Service packets (UDP)",
                                                 "Packet exchange", "Record remote-GUI demo"};

// Lists the flags' addresses in the order of kLabels. The constructor reads through them and
// accept() writes through them, so only the index ties a box to its flag.
std::array<uint32_t *, 8> switchesOf(CDebug &d)
{
    return {&d.m_bInDbg, &d.m_bClassDbg, &d.m_bOutDbg, &d.m_bTrace, &d.m_bBinDbg, &d.m_bUdpDbg, &d.m_bRwmDbg,
            &d.m_bDwmBinDbg};
}

} // namespace

CTraceDlg::CTraceDlg(CDebug &debug, bool traceFileOption, ScriptControl *scripts, QWidget *parent)
    : QDialog(parent), m_debug(debug), m_scripts(scripts)
{
    setObjectName("TraceSwitches");
    setWindowTitle("Trace Switches");
    // Runs before the loop below reads the flags, so the boxes show whatever state this call
    // leaves.
    m_debug.SyncTraceSwitch();
    auto *layout = new QVBoxLayout(this);
    const auto switches = switchesOf(m_debug);
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i] = new QCheckBox(kLabels[i], this);
        // Keeps the numeric id on the box as a dynamic property: box 0 carries 1122, the trace
        // file box 1125.
        m_boxes[i]->setProperty("ctlId", kSwitchIds[i]);
        // Any nonzero flag shows as checked, while accept() writes back only 1 or 0.
        m_boxes[i]->setChecked(*switches[i] != 0);
        layout->addWidget(m_boxes[i]);
    }
    // The trace file follows the option word while it asks for one.
    m_boxes[3]->setEnabled(!traceFileOption);

    auto *script = new QHBoxLayout;
    // Both radio buttons have the dialog as parent, so Qt keeps them exclusive and asking `record`
    // alone is enough later.
    auto *play = new QRadioButton("Play script", this);
    auto *record = new QRadioButton("Record script", this);
    play->setChecked(true);
    m_start = new QPushButton("Start Script", this);
    m_stop = new QPushButton("Stop Script", this);
    m_start->setObjectName("StartScript");
    m_stop->setObjectName("StopScript");
    record->setObjectName("RecordScript");
    for (QWidget *w : {static_cast<QWidget *>(play), static_cast<QWidget *>(record), static_cast<QWidget *>(m_start),
                       static_cast<QWidget *>(m_stop)})
        script->addWidget(w);
    // The choice is read at the click, not when the connection is made.
    connect(m_start, &QPushButton::clicked, this, [this, record] { startScript(record->isChecked()); });
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_scripts)
            m_scripts->Stop();
        showScriptState();
    });
    layout->addLayout(script);
    showScriptState();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTraceDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CTraceDlg::showScriptState()
{
    // Without a script control this is false, so Start stays visible but disabled and Stop is
    // hidden. Exactly one of the two is shown in either state.
    const bool running = m_scripts && (m_scripts->IsPlaying() || m_scripts->IsRecording());
    m_start->setEnabled(m_scripts != nullptr);
    m_start->setVisible(!running);
    m_stop->setVisible(running);
}

void CTraceDlg::startScript(bool record)
{
    if (!m_scripts)
        return;
    std::optional<std::string> file;
    // A replaced askScriptFile answers instead of the file dialog, so a caller can supply the name
    // without user interaction.
    if (askScriptFile) {
        file = askScriptFile(record);
    } else {
        const QString filter = QStringLiteral("Session scripts (*.qws);;All files (*)");
        QFileDialog dialog(this, record ? QStringLiteral("Record Script") : QStringLiteral("Play Script"), {}, filter);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(record ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // A recording may name a file that does not exist yet; a play needs an existing one.
        dialog.setFileMode(record ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("qws"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().front().toStdString();
    }
    // A cancelled choice and an empty name both end here, before the control is touched.
    if (!file || file->empty())
        return;
    if (record) {
        // What a recording keeps, passwords included, is said before it starts.
        if (QWSMessageBox(std::string(terminal::CScript::kRecordingNotice), msgbox::kOkCancel | msgbox::kIconExclamation) !=
            msgbox::kIdOk)
            return;
        m_scripts->StartRecording(*file);
    } else {
        m_scripts->Play(*file);
    }
    showScriptState();
}

// Reached by OK only; Cancel goes to reject() and leaves the flags as they were. Scripts started
// or stopped from the dialog are not undone by Cancel, since those buttons act at once.
void CTraceDlg::accept()
{
    const auto switches = switchesOf(m_debug);
    for (size_t i = 0; i < m_boxes.size(); ++i)
        *switches[i] = m_boxes[i]->isChecked() ? 1 : 0;
    QDialog::accept();
}

} // namespace app::ui
