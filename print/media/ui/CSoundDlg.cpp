/*
 * Runs a dialog over media items, CD tracks and the audio mixer. The widgets are made once in
 * build, tagged with numeric ids and found again through control(id), so those ids tie the layout
 * to the handlers. Playing and recording add an entry under the item number the media window
 * returns; closing or an end notification removes it, and refresh derives the button states from
 * the entries and m_cdItem. On the mixer side a chosen device fills the lines, a chosen line gives
 * the control mask, and readControls and writeControls carry values between that line and the
 * sliders.
 */
#include "print/media/ui/CSoundDlg.h"

#include "print/media/MediaCodes.h"
#include "print/media/MediaShell.h"
#include "print/media/MediaText.h"
#include "print/media/PlaySound.h"
#include "shell/ui/CAuxDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>

#include <array>
#include <filesystem>

namespace media {

namespace {

// Mixer control rows: control code, the control and its companion label.
struct ControlRow {
    // A single bit of the m_controls mask; the row is usable only while the chosen line has that
    // bit.
    uint32_t code;
    int control;
    int companion; // 0: none
    bool slider;
};
// The order matters. Volume stands before balance because its row sets m_level, which the balance
// row then uses, and the four sliders come first because build takes their captions by row number.
constexpr std::array<ControlRow, 6> kRows = {{{kControlVolume, 1174, 1180, true},
                                              {kControlBalance, 1168, 1179, true},
                                              {kControlBass, 1169, 1178, true},
                                              {kControlTreble, 1173, 1177, true},
                                              {kControlMute, 1175, 0, false},
                                              {kControlStereoEnhance, 1176, 0, false}}};

// The object name is what control() searches for, so a widget must be tagged before it can be
// looked up.
void tag(QWidget *w, int id)
{
    w->setProperty("ctlId", id);
    w->setObjectName(QStringLiteral("ctl%1").arg(id));
}

QString q(const std::string &s) { return QString::fromStdString(s); }

} // namespace

CSoundDlg::CSoundDlg(SoundDlgServices services, QWidget *parent) : QDialog(parent), m_services(services)
{
    // The media window and the mixer list come first; build must then run before the rest, as the
    // filling and refreshing below look widgets up by id.
    m_wnd = std::make_unique<CMCIWnd>(m_services.channel, m_services.shell, &m_services.mixer);
    m_services.mixer.GetMixerDevices(m_devices, 5);
    setWindowTitle(tr("Sound and media"));
    build();
    for (size_t i = 0; i < m_devices.size(); ++i)
        static_cast<QComboBox *>(control(1183))->addItem(q(format("#%u", unsigned(i))));
    control(1183)->setEnabled(!m_devices.empty());
    if (!m_devices.empty())
        selectMixerDevice(0);
    fillDrives();
    refresh(true);
    m_positions.setInterval(1000);
    connect(&m_positions, &QTimer::timeout, this, [this] { showPositions(); });
    m_positions.start();
}

// After done has run there are no entries left, and this only repeats the window's CloseAll.
CSoundDlg::~CSoundDlg() { closeAll(); }

// Makes the window anew if the "Own items" button has dropped it. Code that starts or changes
// playback comes through here; closing, listing and the position timer test m_wnd themselves, so
// they do not create a window just to find it empty.
CMCIWnd &CSoundDlg::mediaWindow()
{
    if (!m_wnd)
        m_wnd = std::make_unique<CMCIWnd>(m_services.channel, m_services.shell, &m_services.mixer);
    return *m_wnd;
}

int CSoundDlg::DoModal()
{
    // Without a mixer device the dialog is not shown at all and the caller gets Rejected.
    if (m_devices.empty()) {
        QMessageBox::warning(parentWidget(), windowTitle(), QStringLiteral("None audio mixer found !!"));
        return QDialog::Rejected;
    }
    return exec();
}

// Gives null for an unknown id. Callers cast the result statically, so the type they name must be
// the one build created under that id.
QWidget *CSoundDlg::control(int id) const { return findChild<QWidget *>(QStringLiteral("ctl%1").arg(id)); }

QPushButton *CSoundDlg::button(int id, const char *text)
{
    auto *b = new QPushButton(tr(text), this);
    tag(b, id);
    return b;
}

// Each group box is made with the dialog as parent, so its children are already within reach of
// control() while the rest is still being built.
void CSoundDlg::build()
{
    auto *grid = new QGridLayout(this);
    // Files and commands.
    auto *files = new QGroupBox(tr("Media files"), this);
    auto *fg = new QGridLayout(files);
    const std::pair<int, const char *> fileButtons[] = {{5058, "Play..."}, {5059, "Record..."}, {5060, "Close..."},
                                                         {5062, "Pause..."}, {5067, "Resume..."}};
    int col = 0;
    for (const auto &[id, text] : fileButtons)
        fg->addWidget(button(id, text), 0, col++);
    auto *command = new QLineEdit(files);
    tag(command, 1035);
    fg->addWidget(new QLabel(tr("MCI command:"), files), 1, 0);
    fg->addWidget(command, 1, 1, 1, 3);
    fg->addWidget(button(5061, "Send"), 1, 4);
    auto *status = new QLineEdit(files);
    status->setReadOnly(true);
    tag(status, 1037);
    fg->addWidget(status, 2, 0, 1, 5);
    auto *sound = new QComboBox(files);
    sound->setEditable(true);
    tag(sound, 1036);
    for (const char *name : {"SystemAsterisk", "SystemExclamation", "SystemHand", "SystemQuestion", "SystemStart"})
        sound->addItem(name);
    // Starts with no name, which keeps "Play sound" disabled until one is chosen or typed.
    sound->setCurrentIndex(-1);
    fg->addWidget(new QLabel(tr("Sound:"), files), 3, 0);
    fg->addWidget(sound, 3, 1, 1, 3);
    fg->addWidget(button(5074, "Play sound"), 3, 4);
    auto *positions = new QComboBox(files);
    tag(positions, 1194);
    fg->addWidget(positions, 4, 0, 1, 5);
    auto *video = new QLabel(files);
    tag(video, 1170);
    grid->addWidget(files, 0, 0, 1, 2);

    // CD audio.
    auto *cd = new QGroupBox(tr("CD audio"), this);
    auto *cg = new QGridLayout(cd);
    auto *drives = new QComboBox(cd);
    tag(drives, 1185);
    auto *tracks = new QComboBox(cd);
    tag(tracks, 1171);
    cg->addWidget(drives, 0, 0, 1, 2);
    cg->addWidget(tracks, 0, 2, 1, 2);
    const std::pair<int, const char *> cdButtons[] = {{5063, "Play"}, {5066, "Stop"}, {5064, "Pause"},
                                                       {5065, "Resume"}, {5072, "Open door"}, {5073, "Close door"}};
    col = 0;
    // Four buttons to a row: index 3 goes to row 1, column 3, and index 4 to row 2, column 0.
    for (const auto &[id, text] : cdButtons)
        cg->addWidget(button(id, text), 1 + col / 4, col % 4), ++col;
    // 1181 and 1184 take the disc's code and product text from fillTracks, 1172 the playing time
    // from showPositions; the last spans two columns.
    for (int id : {1181, 1184, 1172}) {
        auto *l = new QLabel(cd);
        tag(l, id);
        cg->addWidget(l, 3, id == 1181 ? 0 : id == 1184 ? 1 : 2, 1, id == 1172 ? 2 : 1);
    }
    // Resume takes turns with Pause in refresh, and "Close door" with "Open door" in the door
    // handler, so one of each pair starts hidden.
    control(5065)->hide();
    control(5073)->hide();
    grid->addWidget(cd, 1, 0);

    // Mixer.
    auto *mix = new QGroupBox(tr("Mixer"), this);
    auto *mg = new QGridLayout(mix);
    auto *device = new QComboBox(mix);
    tag(device, 1183);
    auto *line = new QComboBox(mix);
    tag(line, 1182);
    mg->addWidget(device, 0, 0);
    mg->addWidget(line, 0, 1);
    const char *labels[] = {"Volume", "Balance", "Bass", "Treble"};
    int row = 1;
    for (const ControlRow &r : kRows) {
        if (r.slider) {
            // row starts at 1 and has advanced once per slider, so this index is right only while
            // the sliders lead kRows in the order of labels.
            auto *label = new QLabel(tr(labels[row - 1]), mix);
            tag(label, r.companion);
            auto *slider = new QSlider(Qt::Horizontal, mix);
            slider->setRange(0, 10);
            tag(slider, r.control);
            // sliderReleased, like clicked on the boxes below, comes from the user and not from
            // setValue or setChecked, so readControls does not write back what it has just read.
            connect(slider, &QSlider::sliderReleased, this, [this] { writeControls(); });
            mg->addWidget(label, row, 0);
            mg->addWidget(slider, row, 1);
            ++row;
        } else {
            auto *check = new QCheckBox(r.code == kControlMute ? tr("Mute") : tr("Stereo enhance"), mix);
            tag(check, r.control);
            connect(check, &QCheckBox::clicked, this, [this] { writeControls(); });
            mg->addWidget(check, row++, 0, 1, 2);
        }
    }
    auto *sources = new QListWidget(mix);
    tag(sources, 1190);
    mg->addWidget(new QLabel(tr("Recording source:"), mix), row++, 0, 1, 2);
    mg->addWidget(sources, row++, 0, 1, 2);
    grid->addWidget(mix, 1, 1);

    auto *bottom = new QHBoxLayout;
    for (const auto &[id, text] : {std::pair{5068, "Own items..."}, std::pair{5069, "Host items..."},
                                   std::pair{5070, "Mixer caps"}, std::pair{5071, "Mixer tree"}})
        bottom->addWidget(button(id, text));
    bottom->addStretch();
    auto *close = button(1, "Close");
    bottom->addWidget(close);
    grid->addLayout(bottom, 2, 0, 1, 2);

    connect(static_cast<QPushButton *>(control(5058)), &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, tr("Play"), {}, tr("Media (*.wav *.avi *.mid *.mp3);;All (*)"));
        if (!f.isEmpty())
            playFile(f.toStdString());
    });
    connect(static_cast<QPushButton *>(control(5059)), &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getSaveFileName(this, tr("Record"), {}, tr("Wave (*.wav)"));
        // A name without the extension gets it: "take" becomes "take.wav", while "take.WAV" stays
        // as typed. An empty name means the file dialog was cancelled.
        if (!f.isEmpty())
            recordTo(f.endsWith(".wav", Qt::CaseInsensitive) ? f.toStdString() : (f + ".wav").toStdString());
    });
    connect(static_cast<QPushButton *>(control(5060)), &QPushButton::clicked, this, [this] {
        // pick returns 0 when nothing was chosen, so 0 must not be used as an item number.
        if (const uint32_t n = pick(false))
            closeEntry(n);
    });
    connect(static_cast<QPushButton *>(control(5062)), &QPushButton::clicked, this, [this] {
        if (const uint32_t n = pick(false))
            pauseEntry(n);
    });
    connect(static_cast<QPushButton *>(control(5067)), &QPushButton::clicked, this, [this] {
        if (const uint32_t n = pick(true))
            resumeEntry(n);
    });
    connect(static_cast<QPushButton *>(control(5061)), &QPushButton::clicked, this, [this] { sendCommand(); });
    connect(static_cast<QPushButton *>(control(5074)), &QPushButton::clicked, this, [this] { playNamedSound(); });
    connect(sound, &QComboBox::activated, this, [this] { playNamedSound(); });
    connect(command, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(sound, &QComboBox::editTextChanged, this, [this] { refresh(); });
    connect(static_cast<QPushButton *>(control(5063)), &QPushButton::clicked, this, [this] { playTrack(); });
    connect(static_cast<QPushButton *>(control(5066)), &QPushButton::clicked, this, [this] { stopTrack(); });
    connect(static_cast<QPushButton *>(control(5064)), &QPushButton::clicked, this, [this] {
        if (m_cdItem)
            pauseEntry(m_cdItem);
    });
    connect(static_cast<QPushButton *>(control(5065)), &QPushButton::clicked, this, [this] {
        if (m_cdItem)
            resumeEntry(m_cdItem);
    });
    for (bool open : {true, false})
        connect(static_cast<QPushButton *>(control(open ? 5072 : 5073)), &QPushButton::clicked, this, [this, open] {
            // The two door buttons change places only after the drive has obeyed; a refused
            // command leaves them as they were.
            if (m_drive && mediaWindow().SetCDDoor(m_drive, open, kDeviceCdAudio)) {
                control(5072)->setVisible(!open);
                control(5073)->setVisible(open);
            }
        });
    connect(drives, &QComboBox::activated, this, [this, drives] {
        // fillDrives puts the letter first in each line, as in "D: <...>", and this reads it back
        // from there; changing that text breaks the choice of drive.
        m_drive = drives->currentText().isEmpty() ? 0 : drives->currentText().at(0).toLatin1();
        fillTracks();
    });
    connect(tracks, &QComboBox::activated, this, [this] {
        // A new track restarts playback only if a CD item exists; otherwise the choice just waits
        // for Play. The old item is closed first, because playTrack overwrites m_cdItem.
        if (m_cdItem) {
            stopTrack();
            playTrack();
        }
    });
    connect(device, &QComboBox::activated, this, [this](int i) { selectMixerDevice(i); });
    connect(line, &QComboBox::activated, this, [this] { selectMixerLine(); });
    connect(sources, &QListWidget::itemClicked, this, [this, sources](QListWidgetItem *it) { toggleSource(sources->row(it)); });
    connect(static_cast<QPushButton *>(control(5068)), &QPushButton::clicked, this, [this] {
        const std::string text = ownStatusText();
        // ownStatusText adds "Stop all" only when it has something to list, and that phrase
        // decides whether Yes is offered. The two texts must change together.
        const bool some = text.find("Stop all") != std::string::npos;
        if (QMessageBox::question(this, windowTitle(), q(text), some ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok) ==
            QMessageBox::Yes) {
            closeAll();
            // Comes after closeAll, which needs the window; the next mediaWindow() call creates a
            // new one.
            m_wnd.reset();
            refresh(true);
        }
    });
    connect(static_cast<QPushButton *>(control(5069)), &QPushButton::clicked, this, [this] {
        // Works like the own items above. With no remote window the text lacks "Stop all", so only
        // Ok is offered.
        const std::string text = remoteStatusText();
        const bool some = text.find("Stop all") != std::string::npos;
        if (QMessageBox::question(this, windowTitle(), q(text), some ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok) ==
                QMessageBox::Yes &&
            m_services.remoteGui)
            m_services.remoteGui->CloseAll();
    });
    // The mixer diagnostics of the Windows mixer API have no counterpart on PulseAudio.
    control(5070)->setEnabled(false);
    control(5071)->setEnabled(false);
    connect(close, &QPushButton::clicked, this, [this] { accept(); });
}

// Both accept and reject end here, so playback stops however the dialog is closed. The timer goes
// first, so no tick asks for positions of closed items.
void CSoundDlg::done(int result)
{
    m_positions.stop();
    closeAll();
    QDialog::done(result);
}

void CSoundDlg::closeAll()
{
    if (!m_wnd)
        return;
    // Calls the window directly and not closeEntry, which would erase from the map this loop is
    // walking.
    for (const auto &[n, e] : m_entries)
        m_wnd->CloseMedia(n);
    m_entries.clear();
    m_cdItem = 0;
    // Also reaches items the window may hold without an entry here.
    m_wnd->CloseAll();
}

// ---- files ----

bool CSoundDlg::playFile(const std::string &file)
{
    uint32_t n = 0;
    // Films get the label 1170 as their place; other files pass 0. On success the number put in n
    // becomes the key of the new entry.
    const bool video = file.find(".avi") != std::string::npos || file.find(".AVI") != std::string::npos;
    if (!mediaWindow().PlayRange(file, {kModeReplace, 0}, &n, this, video ? 1170 : 0, 0, 0))
        return false;
    m_entries[n] = {file, false};
    refresh(true);
    return true;
}

bool CSoundDlg::recordTo(const std::string &file)
{
    std::array<uint8_t, kRecordRequestSize> request{};
    // Source word 4: no source line, mixer device 0.
    request[42] = 4;
    uint32_t n = 0;
    // As in playFile, an entry is made only on success, so a refused recording leaves the list and
    // the buttons unchanged.
    if (!mediaWindow().RecordMedia(file, request, &n, this, nullptr))
        return false;
    m_entries[n] = {file, false};
    refresh(true);
    return true;
}

bool CSoundDlg::closeEntry(uint32_t item)
{
    const bool ok = mediaWindow().CloseMedia(item);
    // The entry goes even if closing failed; ok only tells the caller. Clearing m_cdItem lets the
    // CD buttons return to their idle state.
    m_entries.erase(item);
    if (item == m_cdItem)
        m_cdItem = 0;
    refresh(true);
    return ok;
}

bool CSoundDlg::pauseEntry(uint32_t item)
{
    const bool ok = mediaWindow().PauseMedia(item);
    // The count test matters because operator[] would add an empty entry for an unknown item. The
    // flag changes only when the device has really paused.
    if (ok && m_entries.count(item))
        m_entries[item].paused = true;
    refresh(true);
    return ok;
}

bool CSoundDlg::resumeEntry(uint32_t item)
{
    const bool ok = mediaWindow().ResumeMedia(item);
    if (ok && m_entries.count(item))
        m_entries[item].paused = false;
    refresh(true);
    return ok;
}

// Offers either the paused or the running entries, each line carrying its item number, and returns
// the chosen number or 0 if the list was not left with OK.
uint32_t CSoundDlg::pick(bool paused)
{
    app::ui::CAuxDlg picker(app::ui::CAuxDlg::kPickList, this);
    for (const auto &[n, e] : m_entries)
        if (e.paused == paused)
            picker.AddString(format("[DevID=%d]- %s", int(n), e.name.c_str()), int(n));
    if (picker.DoModal() != app::ui::IDOK)
        return 0;
    std::string chosen;
    return uint32_t(picker.GetSelection(chosen));
}

void CSoundDlg::sendCommand()
{
    const std::string text = static_cast<QLineEdit *>(control(1035))->text().toStdString();
    std::string answer;
    mediaWindow().SendCommand(text, answer);
    // The result of SendCommand is not looked at; the answer goes to the status line behind a
    // running count, which shows that a repeated command was sent.
    m_status = format("cmd#=%u, ans='%s'", ++m_commands, answer.c_str());
    refresh(true);
}

void CSoundDlg::playNamedSound()
{
    const std::string name = static_cast<QComboBox *>(control(1036))->currentText().toStdString();
    // An empty name does nothing and gives no warning. Both the button and a choice from the list
    // lead here.
    if (!name.empty() && !PlaySound(name))
        QMessageBox::warning(this, windowTitle(), q(format("PlaySound('%s', NULL, SND_SYNC) failed !!", name.c_str())));
}

void CSoundDlg::mciNotify(uint32_t flag, uint32_t mciDeviceId)
{
    // The message has to be set before refresh(true), which copies m_status into the status line.
    m_status = format("MMNotify # %d- (%s, nDevID=%d)", int(++m_notifications), std::string(notifyFlagName(flag)).c_str(),
                      int(mciDeviceId));
    QApplication::beep();
    refresh(true);
    // The window tells before it lets the item go: its MCI number still finds our entry.
    uint32_t item = 0;
    bool loops = false;
    if (m_wnd)
        for (const auto &i : m_wnd->items())
            if (i->MCI_DevID == mciDeviceId) {
                item = i->DevID;
                loops = i->Loop;
            }
    // An entry ends unless it is paused or its item starts again.
    const auto e = m_entries.find(item);
    // A looped item that reports success keeps its entry, since it plays again; the same item
    // reporting another flag loses it, unless it is paused.
    if (e != m_entries.end() && !e->second.paused && !(loops && flag == kNotifySuccessful)) {
        if (item == m_cdItem)
            m_cdItem = 0;
        m_entries.erase(e);
    }
    refresh(true);
}

// ---- refresh ----

void CSoundDlg::refresh(bool fromState)
{
    // Keeps a signal raised by the changes below from starting a second refresh inside the first;
    // readControls sets the same flag. Without fromState, as when the user types, the status line
    // keeps its text.
    if (m_refreshing)
        return;
    m_refreshing = true;
    auto *status = static_cast<QLineEdit *>(control(1037));
    if (fromState)
        status->setText(q(m_status));
    control(5061)->setEnabled(!static_cast<QLineEdit *>(control(1035))->text().isEmpty());
    control(5074)->setEnabled(!static_cast<QComboBox *>(control(1036))->currentText().isEmpty());
    bool playing = false, paused = false;
    // Sets whichever flag fits the entry, so both are true when some items play and others are
    // paused.
    for (const auto &[n, e] : m_entries)
        (e.paused ? paused : playing) = true;
    control(5062)->setEnabled(playing);
    // Close follows the running entries, not the paused ones, because its handler lists only those
    // through pick(false).
    control(5060)->setEnabled(playing);
    control(5067)->setEnabled(paused);
    const bool tracks = static_cast<QComboBox *>(control(1171))->count() > 0;
    if (!tracks)
        m_cdItem = 0;
    // Looks with count first, so that operator[] cannot add an entry for a CD item that has none.
    const bool cdPaused = m_cdItem && m_entries.count(m_cdItem) && m_entries[m_cdItem].paused;
    control(5063)->setEnabled(tracks && !m_cdItem);
    control(5066)->setEnabled(m_cdItem && !cdPaused);
    control(5064)->setEnabled(m_cdItem && !cdPaused);
    control(5065)->setVisible(cdPaused);
    control(5065)->setEnabled(cdPaused);
    control(5064)->setVisible(!cdPaused);
    m_refreshing = false;
}

std::string CSoundDlg::ownStatusText()
{
    std::string text;
    if (m_wnd)
        m_wnd->ListItems(text);
    int index = 0;
    for (const auto &[n, e] : m_entries) {
        bool looped = false;
        // Whether an item loops is known only to the window, so it is looked up there by item
        // number. Without a window the entries are listed as not looped.
        if (m_wnd)
            for (const auto &i : m_wnd->items())
                looped |= i->DevID == n && i->Loop;
        text += format("\n[%d]-%u-%s %s %s", index++, n, e.name.c_str(), e.paused ? "Paused" : "Playing",
                       looped ? "Looped" : "");
    }
    return text.empty() ? "No se encontraron dispositivos MCI en uso" : text + "\nStop all ? ";
}

std::string CSoundDlg::remoteStatusText()
{
    if (!m_services.remoteGui)
        return "MCI de QWS  no inicializado";
    std::string text;
    m_services.remoteGui->ListItems(text);
    return text.empty() ? "No se encontraron dispositivos MCI en uso" : text + "\nStop all ? ";
}

// ---- positions ----

void CSoundDlg::showPositions()
{
    // Runs on each tick of the one-second timer and builds the list anew, so ended items vanish
    // and the CD time goes blank by itself.
    auto *combo = static_cast<QComboBox *>(control(1194));
    combo->clear();
    static_cast<QLabel *>(control(1172))->clear();
    if (!m_wnd)
        return;
    for (const auto &[n, e] : m_entries) {
        // The request names length and position, and the answer holds them in that order: v[0] is
        // the length, v[1] the position. Items that cannot tell are left out.
        std::vector<uint32_t> v(2);
        if (!m_wnd->GetTrackInfo(n, kTrackLength | kTrackPosition, v))
            continue;
        // Minutes are in the second byte and seconds in the third: 0x002D0300 gives 3 and 45,
        // shown as 03:45.
        const auto ms = [](uint32_t packed) { return std::pair{(packed >> 8) & 0xFF, (packed >> 16) & 0xFF}; };
        const auto [lm, ls] = ms(v[0]);
        const auto [pm, ps] = ms(v[1]);
        // The CD item has its own label in the CD group; the others share the combo box.
        if (n == m_cdItem)
            static_cast<QLabel *>(control(1172))->setText(q(format("%02u:%02u [%02u:%02u]", pm, ps, lm, ls)));
        else
            combo->addItem(q(format("%02u:%02u [%02u:%02u]- %s -[DevID=%d]", pm, ps, lm, ls,
                                    std::filesystem::path(e.name).filename().string().c_str(), int(n))));
    }
    combo->setCurrentIndex(combo->count() ? 0 : -1);
}

// ---- CD ----

void CSoundDlg::fillDrives()
{
    // Lists each drive and settles on the first one with tracks. Setting the combo from code
    // raises no activated signal, so fillTracks is called by hand at the end.
    auto *drives = static_cast<QComboBox *>(control(1185));
    drives->clear();
    m_drive = 0;
    const std::string letters = m_services.drives.letters();
    for (char letter : letters) {
        auto drive = m_services.drives.open(letter);
        // A disc in an open tray cannot be read: the tray goes in first.
        if (drive)
            drive->setDoor(false);
        const CdInfo info = drive ? GetCDInfo(*drive, 0) : CdInfo{};
        drives->addItem(q(format("%c: <%s>", letter, info.identity.c_str())));
        // Once m_drive is set, later drives with a disc no longer change it.
        if (info.tracks && !m_drive) {
            m_drive = letter;
            drives->setCurrentIndex(drives->count() - 1);
        }
    }
    // With no disc anywhere the first letter is taken, so the door button still has a drive to act
    // on.
    if (!m_drive && !letters.empty())
        m_drive = letters[0];
    fillTracks();
}

void CSoundDlg::fillTracks()
{
    auto *tracks = static_cast<QComboBox *>(control(1171));
    tracks->clear();
    // No drive or a failed open leaves the info empty, which clears the track list and both
    // labels; the refresh at the end then disables Play.
    auto drive = m_drive ? m_services.drives.open(m_drive) : nullptr;
    const CdInfo info = drive ? GetCDInfo(*drive, kMaxCdTracks) : CdInfo{};
    static_cast<QLabel *>(control(1181))->setText(q(info.upc));
    static_cast<QLabel *>(control(1184))->setText(q(info.product));
    const bool frames = m_services.shell.extraInfo();
    // From the low byte up: track, minutes, seconds, frames. 0x0A2D0302 reads "Track 2 (3:45:10)",
    // or "Track 2 (3:45)" when extraInfo is off.
    for (uint32_t packed : info.lengths)
        tracks->addItem(tr("Track %1 (%2:%3%4)")
                            .arg(packed & 0xFF)
                            .arg((packed >> 8) & 0xFF)
                            .arg((packed >> 16) & 0xFF, 2, 10, QLatin1Char('0'))
                            .arg(frames ? QString::asprintf(":%02u", (packed >> 24) & 0xFF) : QString()));
    refresh(true);
}

void CSoundDlg::playTrack()
{
    auto *tracks = static_cast<QComboBox *>(control(1171));
    const int at = tracks->currentIndex();
    if (at < 0 || !m_drive)
        return;
    // Rows count from 0 and tracks from 1. Row 2 of 10 passes track 3 and the following track 4;
    // the last row passes track 10 and 0, as none follows.
    const uint32_t last = at + 1 == tracks->count() ? 0 : uint32_t(at + 2);
    uint32_t n = 0;
    if (!mediaWindow().PlayCDTrack(&n, m_drive, this, uint32_t(at + 1), last))
        return;
    m_entries[n] = {"CD-Audio", false};
    m_cdItem = n;
    refresh(true);
}

void CSoundDlg::stopTrack()
{
    // Stopping closes the item, and closeEntry also clears m_cdItem, so Play is enabled again.
    if (m_cdItem)
        closeEntry(m_cdItem);
}

// ---- mixer ----

void CSoundDlg::selectMixerDevice(int device)
{
    m_device = device;
    auto *lines = static_cast<QComboBox *>(control(1182));
    lines->clear();
    // An index outside the list gives an empty set: no lines, and through selectMixerLine no
    // usable controls.
    const uint32_t set = size_t(device) < m_devices.size() ? m_devices[size_t(device)] : 0;
    // The line's code travels as item data, from which selectMixerLine reads it back.
    for (const LineName &l : lineNames())
        if (set & l.code)
            lines->addItem(q(std::string(l.name)), l.code);
    lines->setCurrentIndex(lines->count() ? 0 : -1);
    // Called by hand, because changing the index from code does not raise activated.
    selectMixerLine();
    auto *sources = static_cast<QListWidget *>(control(1190));
    sources->clear();
    m_sourceRows.clear();
    sources->setEnabled(!m_devices.empty());
    m_services.mixer.GetRecordSource(uint32_t(device), m_sources);
    for (const LineName &l : lineNames())
        if (m_sources.available & l.code) {
            auto *it = new QListWidgetItem(q(std::string(l.name)), sources);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            it->setCheckState(m_sources.selected & l.code ? Qt::Checked : Qt::Unchecked);
            // Keeps the code of each list row at the same index; toggleSource relies on the two
            // staying in step.
            m_sourceRows.push_back(l.code);
        }
}

void CSoundDlg::selectMixerLine()
{
    auto *lines = static_cast<QComboBox *>(control(1182));
    m_line = lines->currentIndex() >= 0 ? lines->currentData().toUInt() : 0;
    m_controls = 0;
    if (m_line)
        m_services.mixer.GetLineControls(uint32_t(m_device), m_line, m_controls);
    readControls();
}

void CSoundDlg::readControls()
{
    m_refreshing = true;
    for (const ControlRow &r : kRows) {
        const bool on = m_controls & r.code;
        control(r.control)->setEnabled(on);
        if (r.companion)
            control(r.companion)->setEnabled(on);
        if (!on)
            continue;
        // Room for two channels. A control that answers with one value has it used for both sides
        // below.
        ControlRequest req{uint32_t(m_device), m_line, r.code, 0, std::vector<uint32_t>(2)};
        if (!m_services.mixer.GetMixerControl(req))
            continue;
        const uint32_t second = req.count >= 2 ? req.values[1] : req.values[0];
        if (r.code == kControlVolume) {
            // The louder channel counts as the level: 40000 left and 20000 right give 40000,
            // slider step 6. The balance row then compares the channels with it.
            m_level = std::max(req.values[0], second);
            static_cast<QSlider *>(control(r.control))->setValue(int(m_level * 10 / 65535));
        } else if (r.code == kControlBalance) {
            static_cast<QSlider *>(control(r.control))->setValue(int(channelsToBalance(req.values[0], second, m_level)));
        } else if (r.slider) {
            static_cast<QSlider *>(control(r.control))->setValue(int(req.values[0] * 10 / 65535));
        } else {
            static_cast<QCheckBox *>(control(r.control))->setChecked(req.values[0] != 0);
        }
    }
    m_refreshing = false;
}

// Writes each control the line has, whichever was touched, so the widgets must show the line's
// values beforehand.
void CSoundDlg::writeControls()
{
    for (const ControlRow &r : kRows) {
        if (!(m_controls & r.code))
            continue;
        ControlRequest req{uint32_t(m_device), m_line, r.code, 0, {}};
        if (r.code == kControlVolume) {
            // Slider step 7 gives 45874, and step 10 the full 65535.
            m_level = uint32_t(static_cast<QSlider *>(control(r.control))->value()) * 65535 / 10;
            // Balance writes the channels from this level; a line without it writes the level.
            if (m_controls & kControlBalance)
                continue;
            req.values = {m_level, m_level};
        } else if (r.code == kControlBalance) {
            const Channels c = balanceToChannels(uint32_t(static_cast<QSlider *>(control(r.control))->value()), m_level);
            req.values = {c.left, c.right};
        } else if (r.slider) {
            const uint32_t v = uint32_t(static_cast<QSlider *>(control(r.control))->value()) * 65535 / 10;
            req.values = {v, v};
        } else {
            req.values = {static_cast<QCheckBox *>(control(r.control))->isChecked() ? 1u : 0u};
        }
        // A refused control drops out of the mask and is not written again until a line is
        // selected and the mask read afresh.
        if (!m_services.mixer.SetMixerControl(req))
            m_controls &= ~r.code;
    }
}

void CSoundDlg::toggleSource(int row)
{
    if (row < 0 || size_t(row) >= m_sourceRows.size())
        return;
    const uint32_t code = m_sourceRows[size_t(row)];
    // A device that records from one source at a time gets just the clicked one; otherwise the
    // click flips that bit and leaves the others alone.
    const uint32_t wanted = m_sources.single ? code : m_sources.selected ^ code;
    if (m_services.mixer.SetRecordSource(uint32_t(m_device), wanted))
        m_sources.selected = wanted;
    auto *sources = static_cast<QListWidget *>(control(1190));
    // Qt has already flipped the clicked box itself, so all boxes are set again from the accepted
    // selection. This undoes the click when the mixer refused and unticks the old source on a
    // single-source device.
    for (int i = 0; i < sources->count(); ++i)
        sources->item(i)->setCheckState(m_sources.selected & m_sourceRows[size_t(i)] ? Qt::Checked : Qt::Unchecked);
}

} // namespace media
