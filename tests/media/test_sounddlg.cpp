// The sound and media dialog offscreen on a private PulseAudio server: its mixer rows follow
// what the server has, the command box answers, a played file ends with its notification.
#include "MediaPeers.h"

#include "print/media/MediaEngine.h"
#include "print/media/PulseMixer.h"
#include "print/media/QtMciChannel.h"
#include "print/media/ui/CSoundDlg.h"

#include "platform/messagepump.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

using namespace media;
using namespace mediatest;
using namespace std::chrono_literals;

namespace {

// A machine without CD drives: there are no letters to list, and opening any letter gives null.
class NoDrives : public CdDrives {
public:
    std::string letters() override { return {}; }
    std::unique_ptr<CdDrive> open(char) override { return nullptr; }
};

// Members are built in this order and destroyed in reverse: the engine takes the shell, so the
// shell comes first, and the server outlives both. Dialogs are locals of the tests and go before
// the engine whose parts they use.
class SoundDialog : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pulse.running()); }

    // The dialog works on the engine's own channel, mixer and drives; a test that needs other
    // drives fills in this bundle itself.
    SoundDlgServices services() { return {engine.channel(), shell, engine.mixer(), engine.drives(), nullptr}; }

    PulseServer pulse;
    PumpingShell shell;
    MediaEngine engine{shell};
};

// The cast is unchecked, so the control with this id has to stay a line edit.
QString statusOf(CSoundDlg &dlg) { return static_cast<QLineEdit *>(dlg.control(1037))->text(); }

} // namespace

TEST_F(SoundDialog, ShowsTheMixerAsItIsAndIsGrabbed)
{
    CSoundDlg dlg(services());
    dlg.show();
    auto *lines = static_cast<QComboBox *>(dlg.control(1182));
    // The rows are the lines a null sink and its source provide: master, wave and microphone.
    ASSERT_EQ(lines->count(), 3);
    EXPECT_EQ(lines->itemText(0), "MASTER");
    EXPECT_EQ(lines->itemText(2), "MICROPHONE");
    EXPECT_TRUE(dlg.control(1174)->isEnabled()) << "volume";
    EXPECT_TRUE(dlg.control(1168)->isEnabled()) << "balance of a stereo line";
    EXPECT_FALSE(dlg.control(1169)->isEnabled()) << "no bass on PulseAudio";
    auto *sources = static_cast<QListWidget *>(dlg.control(1190));
    ASSERT_EQ(sources->count(), 2);
    EXPECT_EQ(sources->item(1)->checkState(), Qt::Checked) << "the default source";
    EXPECT_FALSE(dlg.control(5061)->isEnabled()) << "nothing typed";

    const auto folder = std::filesystem::path(ORVEXWS_TEST_ROOT).parent_path() / "grabs" / "media";
    std::filesystem::create_directories(folder);
    // The picture is only stored for a person to look at; the test checks that it could be saved
    // and compares it with nothing.
    ASSERT_TRUE(dlg.grab().save(QString::fromStdString((folder / "sound_dialog.png").string())));
}

TEST_F(SoundDialog, CommandBoxAndAPlayedFile)
{
    const std::string file = tempPath("Dialog Tone.wav");
    makeWave(file, 300);
    CSoundDlg dlg(services());
    auto *command = static_cast<QLineEdit *>(dlg.control(1035));
    // The file name contains a space, so it is quoted; MCI would otherwise end the name at the
    // space.
    command->setText(QString::fromStdString("open \"" + file + "\" type waveaudio alias box"));
    EXPECT_TRUE(dlg.control(5061)->isEnabled());
    dlg.sendCommand();
    // The answer to an MCI open is the device's id, here 1 for the first device of this channel.
    // The number before it counts the commands sent from the box.
    EXPECT_EQ(statusOf(dlg), "cmd#=1, ans='1'");
    command->setText("status box length");
    dlg.sendCommand();
    // The length is in milliseconds, the same 300 the wave file was made with.
    EXPECT_EQ(statusOf(dlg), "cmd#=2, ans='300'");
    command->setText("close box");
    dlg.sendCommand();

    ASSERT_TRUE(dlg.playFile(file)) << dlg.mediaWindow().lastError();
    EXPECT_TRUE(dlg.control(5062)->isEnabled()) << "pause, with an entry playing";
    EXPECT_NE(dlg.ownStatusText().find("Dialog Tone.wav Playing"), std::string::npos);
    // The result is not looked at: after a timeout the comparison below fails and shows the status
    // that was there instead.
    platform::pumpUntil([&] { return statusOf(dlg).startsWith("MMNotify"); }, 5000ms);
    // The played file is the second device opened, and it gets id 2 although device 1 was closed
    // before: the id is not used again.
    EXPECT_EQ(statusOf(dlg), "MMNotify # 1- (MCI_NOTIFY_SUCCESSFUL, nDevID=2)");
    EXPECT_FALSE(dlg.control(5062)->isEnabled()) << "the entry is finished";
    EXPECT_EQ(dlg.ownStatusText(), "No se encontraron dispositivos MCI en uso");
    EXPECT_EQ(dlg.remoteStatusText(), "MCI de QWS  no inicializado");
}

// With one entry playing, pause, resume and close have nothing to choose: each acts at once.
TEST_F(SoundDialog, PauseResumeAndCloseTakeTheOnlyEntryWithoutAsking)
{
    const std::string file = tempPath("Long Tone.wav");
    // Five seconds keep the tone from reaching its end by itself while the buttons are tried.
    makeWave(file, 5000);
    CSoundDlg dlg(services());
    ASSERT_TRUE(dlg.playFile(file)) << dlg.mediaWindow().lastError();
    // Qt ignores a click on a disabled button, so each click also depends on the state the step
    // before it left.
    auto click = [&](int id) { static_cast<QPushButton *>(dlg.control(id))->click(); };
    click(5062);
    EXPECT_TRUE(dlg.control(5067)->isEnabled()) << "resume, with an entry paused";
    EXPECT_FALSE(dlg.control(5062)->isEnabled()) << "nothing left playing";
    // The pause stops the play, whose notification closes the paused device.
    platform::pumpUntil([&] { return statusOf(dlg).startsWith("MMNotify"); }, 5000ms);
    // Resume is tried only once the pause's notification has been handled, so it has to bring the
    // entry back from that later state and not merely from a fresh pause.
    click(5067);
    EXPECT_TRUE(dlg.control(5062)->isEnabled()) << "playing again: " << dlg.mediaWindow().lastError();
    click(5060);
    EXPECT_FALSE(dlg.control(5062)->isEnabled()) << "closed";
}

TEST_F(SoundDialog, ListingTheDrivesClosesTheirTraysAndExtraInfoShowsTheFrames)
{
    Drives drives;
    for (const bool extra : {false, true}) {
        SCOPED_TRACE(extra ? "ExtraInfo" : "plain");
        // The fake drive's tray and door log are static and outlive each dialog, so both are set
        // again before every round.
        FakeDrive::trayOpen = true;
        FakeDrive::doors.clear();
        // This has to precede the dialog, whose constructor already lists the drives and writes
        // the track texts.
        shell.extra = extra;
        CSoundDlg dlg({engine.channel(), shell, engine.mixer(), drives, nullptr});
        // A single false is one close command and no open: the tray was out, and a disc can be
        // read only once it is in.
        EXPECT_EQ(FakeDrive::doors, std::vector<bool>{false});
        auto *tracks = static_cast<QComboBox *>(dlg.control(1171));
        ASSERT_EQ(tracks->count(), 2) << "the audio tracks of the disc in the closed tray";
        // The third field counts CD frames, 75 to the second, so 64 is a valid value there.
        EXPECT_EQ(tracks->itemText(1), extra ? "Track 2 (47:08:64)" : "Track 2 (47:08)");
    }
}

TEST(SoundDialogWithoutMixer, DoesNotOpen)
{
    ::setenv("PULSE_SERVER", ("unix:" + tempPath("no-such-server")).c_str(), 1);
    NoDrives drives;
    PumpingShell shell;
    QtMciChannel channel(drives);
    PulseMixer backend;
    MediaMixer mixer(backend, shell);
    CSoundDlg dlg({channel, shell, mixer, drives, nullptr});
    QString shown;
    // The timer is armed before DoModal, which blocks until the message box is answered; it then
    // fires inside the box's own event loop and accepts it.
    QTimer::singleShot(50, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    // With no mixer device the dialog gives up after the message and reports a rejection, as if it
    // had been cancelled.
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    EXPECT_EQ(shown, "None audio mixer found !!");
}
