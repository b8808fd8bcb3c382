// The port settings dialog offscreen: it shows the port's settings, gives back what was chosen,
// keeps a parity it does not offer, and the disable box turns the settings off.
#include "serial/ui/CSerialDlg.h"
#include "DialogDriver.h"

#include "serial/DcbTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace serial::test {
namespace {

using serial::ui::CSerialDlg;

// Runs the dialog; `act` works on it once it is shown, then it ends the dialog itself.
int runDialog(CSerialDlg &dialog, const std::function<void()> &act)
{
    // A zero timer fires only once an event loop runs, so `act` is queued first and then called
    // from inside DoModal. Queued after DoModal it would come too late, because that call returns
    // only when the dialog has ended.
    QTimer::singleShot(0, &dialog, act);
    return dialog.DoModal();
}

// A button that is not there counts as unchecked, so a true result shows both that the id exists
// and that it is selected.
bool checked(CSerialDlg &d, int id)
{
    auto *r = d.item<QRadioButton>(id);
    return r && r->isChecked();
}

// The picture is only saved for a person to look at. The test fails if saving fails, not if the
// dialog looks different.
void grab(CSerialDlg &dialog, const char *name)
{
    const std::filesystem::path folder = std::filesystem::path(ORVEXWS_BINARY_DIR) / "grabs";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString((folder / name).string())));
}

TEST(SerialDialog, ShowsThePortsSettingsAndGivesBackWhatWasChosen)
{
    DCB dcb;
    SetDefaultDcb(dcb);
    ASSERT_TRUE(SetSpeed(dcb, "57600"));
    ASSERT_TRUE(SetWordLength(dcb, "W7"));
    ASSERT_TRUE(SetParity(dcb, "Even"));
    SetProtocol(dcb, Protocol::RtsCts);
    // The port number 3 comes back in the text of the disable box, as COM3.
    CSerialDlg dialog(&dcb, 3);
    const int result = runDialog(dialog, [&] {
        auto *speeds = dialog.item<QListWidget>(CSerialDlg::kSpeedList);
        ASSERT_NE(speeds, nullptr);
        EXPECT_EQ(speeds->count(), int(kSpeeds.size()));
        EXPECT_EQ(speeds->currentItem()->text(), "57600");
        EXPECT_TRUE(checked(dialog, 1125)); // 7 bits
        EXPECT_TRUE(checked(dialog, 1045)); // even
        EXPECT_TRUE(checked(dialog, 1042)); // RTS/CTS
        EXPECT_EQ(dialog.item<QCheckBox>(CSerialDlg::kDisable)->text().toStdString(), "Do not &use COM3");
        grab(dialog, "serial_settings_dialog.png");
        // The user picks 115200, 8 bits, odd parity and XON/XOFF.
        speeds->setCurrentRow(11);
        // click() sends the button's signals as a real click does, where setChecked() would not
        // send clicked().
        dialog.item<QRadioButton>(1126)->click();
        dialog.item<QRadioButton>(100)->click();
        dialog.item<QRadioButton>(1043)->click();
        app::ui::dialogtest::clickButton(dialog, app::ui::IDOK);
    });
    ASSERT_EQ(result, app::ui::IDOK);
    const DCB &chosen = dialog.dcb();
    // Row 11 of the speed list was picked by position, so adding or moving an entry before it in
    // the list changes what is expected here.
    EXPECT_EQ(chosen.BaudRate, 115200u);
    EXPECT_EQ(chosen.ByteSize, 8);
    EXPECT_EQ(chosen.Parity, ODDPARITY);
    EXPECT_TRUE(chosen.fParity);
    EXPECT_EQ(FlowControlCode(chosen), 5) << "XON/XOFF with the program's own pair";
    // The dialog started with RTS/CTS, so choosing XON/XOFF must also clear the old RTS handshake
    // and not just add the new one.
    EXPECT_EQ(chosen.fRtsControl, RTS_CONTROL_DISABLE);
    EXPECT_FALSE(dialog.IsDisabled());
}

TEST(SerialDialog, AParityItDoesNotOfferIsKeptAndAnUnknownSpeedBecomes9600)
{
    DCB dcb;
    SetDefaultDcb(dcb);
    // Parity and speed both start outside what the dialog offers, to show that the two are treated
    // differently.
    dcb.Parity = SPACEPARITY;
    dcb.fParity = true;
    dcb.BaudRate = 12345;
    CSerialDlg dialog(&dcb, 1);
    ASSERT_EQ(runDialog(dialog,
                        [&] {
                            // With no parity button selected, OK has no choice to store, and the
                            // DCB's own parity stays.
                            for (const int id : {1044, 1045, 100, 101})
                                EXPECT_FALSE(checked(dialog, id)) << id;
                            EXPECT_EQ(dialog.item<QListWidget>(CSerialDlg::kSpeedList)->currentItem()->text(), "9600");
                            app::ui::dialogtest::clickButton(dialog, app::ui::IDOK);
                        }),
              app::ui::IDOK);
    EXPECT_EQ(dialog.dcb().Parity, SPACEPARITY);
    // The speed is not kept like the parity: the 9600 shown in place of 12345 is what OK gives
    // back.
    EXPECT_EQ(dialog.dcb().BaudRate, 9600u);
}

TEST(SerialDialog, TheDisableBoxTurnsTheSettingsOffAndCancelChangesNothing)
{
    // Without a DCB the dialog still opens and can be confirmed.
    CSerialDlg dialog(nullptr, 2);
    ASSERT_EQ(runDialog(dialog,
                        [&] {
                            dialog.item<QCheckBox>(CSerialDlg::kDisable)->click();
                            for (const int id : {1039, 1125, 1044, CSerialDlg::kSpeedList})
                                EXPECT_FALSE(dialog.GetDlgItem(id)->isEnabled()) << id;
                            grab(dialog, "serial_settings_dialog_disabled.png");
                            app::ui::dialogtest::clickButton(dialog, app::ui::IDOK);
                        }),
              app::ui::IDOK);
    // Disabling is reported apart from the result, which is still IDOK.
    EXPECT_TRUE(dialog.IsDisabled());

    DCB dcb;
    SetDefaultDcb(dcb);
    CSerialDlg cancelled(&dcb, 2);
    ASSERT_EQ(runDialog(cancelled,
                        [&] {
                            // The click gives Cancel a choice to throw away; the dialog's DCB must
                            // then still equal the one passed in.
                            cancelled.item<QRadioButton>(1040)->click();
                            app::ui::dialogtest::clickButton(cancelled, app::ui::IDCANCEL);
                        }),
              app::ui::IDCANCEL);
    EXPECT_EQ(cancelled.dcb(), dcb);
}

// The device a port stands for: offered among the machine's devices, any path may be typed.
TEST(SerialDialog, TheDeviceIsOfferedAmongTheMachinesAndATypedOneIsGivenBack)
{
    CSerialDlg dialog(nullptr, 1);
    dialog.setDevice("/dev/ttyS0", {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "/dev/ttyUSB0"});
    ASSERT_EQ(runDialog(dialog,
                        [&] {
                            auto *devices = dialog.item<QComboBox>(CSerialDlg::kDevice);
                            ASSERT_NE(devices, nullptr);
                            // The current device is not among the two offered, and it is not added
                            // as a third entry; it appears only in the edit field.
                            ASSERT_EQ(devices->count(), 2);
                            EXPECT_EQ(devices->itemText(0).toStdString(), "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
                            EXPECT_EQ(devices->currentText().toStdString(), "/dev/ttyS0");
                            grab(dialog, "serial_settings_dialog_device.png");
                            // The blanks around the typed path must be gone from what device()
                            // returns.
                            devices->setEditText(" /dev/ttyACM3 ");
                            app::ui::dialogtest::clickButton(dialog, app::ui::IDOK);
                        }),
              app::ui::IDOK);
    EXPECT_EQ(dialog.device(), "/dev/ttyACM3");
}

} // namespace
} // namespace serial::test
