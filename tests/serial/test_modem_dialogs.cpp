// The modem dialogs offscreen: the user's list of modems edited, a modem that cannot be kept
// refused, and an entry's modem settings stored into its configuration block; grabs in
// <build>/grabs.
#include "serial/modem/ModemConfig.h"
#include "DialogDriver.h"
#include "serial/modem/ui/CModemPropertiesDlg.h"
#include "serial/modem/ui/CModemsDlg.h"

#include "support/LibraryBoxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace serial::modem::ui {
namespace {

// The boxes shown, answered with OK.
std::vector<std::string> g_boxes;
// SetUp installs this in place of the real boxes. It returns at once, so no box waits for a click
// in the offscreen run, and a test reads the text from g_boxes afterwards.
int recordBox(const std::string &text, unsigned, unsigned)
{
    g_boxes.push_back(text);
    return msgbox::kIdOk;
}

// The handler is a plain function with no access to the fixture, so the texts lie in a global that
// SetUp clears for each test. The previous handler is kept and put back, so that later tests do
// not inherit this one.
class ModemDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_boxes.clear();
        m_oldBox = SetLibraryBoxHandler(recordBox);
    }
    void TearDown() override { SetLibraryBoxHandler(m_oldBox); }

private:
    LibraryBoxHandler m_oldBox = nullptr;
};

// DoModal does not return until the dialog closes, so act is queued beforehand and runs once the
// dialog's event loop turns. It has to close the dialog itself, as a rule with OK.
int runDialog(app::ui::CTemplateDlg &dialog, const std::function<void()> &act)
{
    QTimer::singleShot(0, &dialog, act);
    return dialog.DoModal();
}

void grab(QWidget &dialog, const char *name)
{
    const std::filesystem::path folder = std::filesystem::path(ORVEXWS_BINARY_DIR) / "grabs";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString((folder / name).string())));
}

// setText replaces the whole content and does not simulate keys. A failed ASSERT here leaves this
// helper and not the test that called it.
void type(app::ui::CTemplateDlg &d, int id, const char *text)
{
    auto *edit = d.item<QLineEdit>(id);
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
}

TEST_F(ModemDialogs, TheModemListIsEditedAndBadModemsAreNotKept)
{
    CModemsDlg dialog({{"Office", "/dev/ttyUSB0", "AT&K3", 57600}, {"Home", "/dev/ttyS1", "", 115200}});
    const int result = runDialog(dialog, [&] {
        auto *list = dialog.item<QListWidget>(CModemsDlg::kList);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 2);
        // The first modem is selected when the dialog opens, so the fields show "Office" without a
        // click.
        EXPECT_EQ(dialog.GetDlgItemText(CModemsDlg::kInit), "AT&K3");
        EXPECT_EQ(dialog.item<QComboBox>(CModemsDlg::kSpeed)->currentText(), "57600");
        grab(dialog, "modem_list_dialog.png");
        // A second modem of the same name is not kept: the list stays on it.
        list->setCurrentRow(1);
        // "office" equals the first modem's name apart from case. The clash is found when the
        // selection tries to leave the row, which is then selected again.
        type(dialog, CModemsDlg::kName, "office");
        list->setCurrentRow(0);
        EXPECT_EQ(list->currentRow(), 1);
        // Exactly one box: putting the selection back on row 1 must not run the check and complain
        // a second time.
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_NE(g_boxes[0].find("named Office"), std::string::npos);
        // The old name has to return first, since Add also leaves the current modem.
        type(dialog, CModemsDlg::kName, "Home");
        app::ui::dialogtest::clickButton(dialog, CModemsDlg::kAdd);
        EXPECT_EQ(list->count(), 3);
        // With two modems in the list the new one is named "Modem 3" and is selected at once, so
        // the next lines type into it.
        EXPECT_EQ(dialog.GetDlgItemText(CModemsDlg::kName), "Modem 3");
        type(dialog, CModemsDlg::kDevice, "/dev/ttyACM0");
        type(dialog, CModemsDlg::kInit, "ATX3");
        app::ui::dialogtest::clickButton(dialog, app::ui::IDOK);
    });
    EXPECT_EQ(result, app::ui::IDOK);
    ASSERT_EQ(dialog.modems().size(), 3u);
    EXPECT_EQ(dialog.modems()[2].tty, "/dev/ttyACM0");
    EXPECT_EQ(dialog.modems()[2].init, "ATX3");
    // The speed was not touched, so 115200 is what a new modem starts with.
    EXPECT_EQ(dialog.modems()[2].speed, 115200u);

    CModemsDlg removing(dialog.modems());
    runDialog(removing, [&] {
        // The first row is selected at the start, so this removes "Office" and leaves "Home" and
        // "Modem 3". The fields then show "Home", whose device is emptied next.
        app::ui::dialogtest::clickButton(removing, CModemsDlg::kRemove);
        // A modem without a device cannot be kept, so OK does not close.
        type(removing, CModemsDlg::kDevice, "");
        app::ui::dialogtest::clickButton(removing, app::ui::IDOK);
        EXPECT_TRUE(removing.isVisible());
        type(removing, CModemsDlg::kDevice, "/dev/ttyS1");
        app::ui::dialogtest::clickButton(removing, app::ui::IDOK);
    });
    ASSERT_EQ(removing.modems().size(), 2u);
    EXPECT_EQ(removing.modems()[0].name, "Home");
}

TEST_F(ModemDialogs, PropertiesGoIntoTheDeviceRecordsBlock)
{
    MODEMSETTINGS s;
    s.dwCallSetupFailTimer = 45;
    s.dwSpeakerVolume = MDMVOL_MEDIUM;
    // The dialog has no field for this rate. It is set so that the end of the test can show that
    // it comes through an edit unharmed.
    s.dwNegotiatedDCERate = 28800;
    CModemPropertiesDlg dialog({"Office", NewDevConfig(s)});
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.GetDlgItemText(CModemPropertiesDlg::kSetupTime), "45");
        // The buttons of a group have consecutive ids, so the number added picks the value: for
        // the volume + 1 is medium and + 2 is high. The speaker mode was left at its default,
        // which is the fourth button.
        EXPECT_TRUE(dialog.item<QRadioButton>(CModemPropertiesDlg::kFirstVolume + 1)->isChecked());
        EXPECT_TRUE(dialog.item<QRadioButton>(CModemPropertiesDlg::kFirstMode + 3)->isChecked());
        grab(dialog, "modem_properties_dialog.png");
        type(dialog, CModemPropertiesDlg::kSetupTime, "60");
        dialog.item<QRadioButton>(CModemPropertiesDlg::kFirstVolume + 2)->setChecked(true);
        dialog.item<QRadioButton>(CModemPropertiesDlg::kFirstMode)->setChecked(true);
        app::ui::dialogtest::clickButton(dialog, app::ui::IDOK);
    });
    const MODEMSETTINGS back = *GetModemCfg(dialog.record().config);
    EXPECT_EQ(back.dwCallSetupFailTimer, 60u);
    EXPECT_EQ(back.dwSpeakerVolume, MDMVOL_HIGH);
    EXPECT_EQ(back.dwSpeakerMode, MDMSPKR_OFF);
    EXPECT_EQ(back.dwNegotiatedDCERate, 28800u);
    EXPECT_EQ(dialog.record().name, "Office");

    // A record without a block gets one; a time of 0 is refused.
    CModemPropertiesDlg fresh({"Home", ""});
    runDialog(fresh, [&] {
        // OK with a time of 0 leaves the dialog open, so the test can correct the value and press
        // OK again.
        type(fresh, CModemPropertiesDlg::kSetupTime, "0");
        app::ui::dialogtest::clickButton(fresh, app::ui::IDOK);
        EXPECT_TRUE(fresh.isVisible());
        type(fresh, CModemPropertiesDlg::kSetupTime, "30");
        app::ui::dialogtest::clickButton(fresh, app::ui::IDOK);
    });
    // The record began with an empty block, so this has to hold before the result is dereferenced
    // below.
    ASSERT_TRUE(GetModemCfg(fresh.record().config));
    EXPECT_EQ(GetModemCfg(fresh.record().config)->dwCallSetupFailTimer, 30u);
}

} // namespace
} // namespace serial::modem::ui
