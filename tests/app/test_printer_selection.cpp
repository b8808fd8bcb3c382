// The printer selection over a printer list of the test's own (the test machine has no
// printers): stored settings by section and form, merges into the printer's own settings, the
// print set-up's change notice, missing printers, and the status texts.
#include "app/printing/PrinterSelection.h"

#include "shell/CSettingsStore.h"
#include "shell/SettingsIo.h"
#include "app/printing/PrinterList.h"
#include "app/printing/QtPrinterList.h"

#include "platform/resources.h"
#include "support/LibraryBoxes.h"
#include "support/MachineId.h"

#include "FakePrinters.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace app::ui {
namespace {

std::vector<std::string> g_boxes;
// Answers OK without showing anything, so a message cannot block the test. The texts go to a
// global list because a free function has no access to the fixture; SetUp empties it for each
// test.
int answerAtOnce(const std::string &text, unsigned, unsigned)
{
    g_boxes.push_back(text);
    return msgbox::kIdOk;
}

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPrinterStrings();
        g_boxes.clear();
        m_oldHandler = SetLibraryBoxHandler(answerAtOnce);
        file = (testFolder() / "ORVEXWS.INI").string();
        selection.hooks.hasMainWindow = [] { return true; };
        selection.hooks.setupChanged = [this] { ++changes; };
    }
    void TearDown() override { SetLibraryBoxHandler(m_oldHandler); }

    // Opens a section of the test's settings file; without a name, the one for the Windows family
    // in use, which is where the selection is expected to read and write.
    SettingsIo section(std::string name = {})
    {
        return SettingsIo(store, name.empty() ? std::string(PrinterSection(WhatWinVersion())) : name, file);
    }

    // The store, the printers and the flag are declared before the selection, whose constructor
    // takes them: members are initialised in this order.
    CSettingsStore store;
    FakePrinters printers;
    bool binaryDriver = true;
    PrinterSelection selection{store, printers, binaryDriver};
    std::string file;
    // Counts the change notices of the print set-up; the hook set in SetUp raises it.
    int changes = 0;

private:
    LibraryBoxHandler m_oldHandler = nullptr;
};

// Families 1 and 2 share a section and 3 has its own; other numbers, 0 included, get the plain
// name.
TEST(PrinterSection, ByWindowsFamily)
{
    EXPECT_EQ(PrinterSection(1), "Printer Win95");
    EXPECT_EQ(PrinterSection(2), "Printer Win95");
    EXPECT_EQ(PrinterSection(3), "Printer WinNT");
    EXPECT_EQ(PrinterSection(7), "Printer");
    EXPECT_EQ(PrinterSection(0), "Printer");
}

TEST(DevModeText, NewFormRoundTripsAndTheOldFormMarksEveryField)
{
    DevMode mode;
    // The two bits add up to 257, the fifth value of the text. Orientation 2 follows it, copies 3
    // is the eleventh value and the resolution -4 the sixteenth of seventeen, so signed values
    // have to survive as well.
    mode.dmFields = 0x1 | 0x100;
    mode.dmOrientation = 2;
    mode.dmCopies = 3;
    mode.dmYResolution = -4;
    const std::string text = FormatNewPrtDM(mode);
    EXPECT_EQ(text, "1025,0,156,0,257,2,0,0,0,0,3,0,0,0,0,-4,0");
    DevMode back;
    ASSERT_TRUE(ParseNewPrtDM(text, back));
    EXPECT_EQ(back, mode);
    // A text cut short, here after eight values, is refused as a whole.
    EXPECT_FALSE(ParseNewPrtDM("1025,0,156,0,257,2,0,0", back));

    DevMode old;
    // The old form has eighteen values: one more stands after the 257, so orientation, copies and
    // resolution each sit one place later than in the new form. The 257 is not kept as the field
    // mask; all bits are set instead.
    ASSERT_TRUE(ParseOldPrtDM("1025,0,156,0,257,0,2,0,0,0,0,3,0,0,0,0,-4,0", old));
    EXPECT_EQ(old.dmFields, 0xFFFFFFFFu);
    EXPECT_EQ(old.dmCopies, 3);
    EXPECT_EQ(old.dmYResolution, -4);
}

TEST(DevModeMerge, OnlyTheNamedFieldsAreCarried)
{
    DevMode into;
    into.dmCopies = 1;
    into.dmOrientation = 1;
    into.dmFields = 0xFFFF;
    DevMode from;
    from.dmCopies = 5;
    from.dmOrientation = 2;
    // The source's mask decides: copies go from 1 to 5, while orientation stays 1 although the
    // source holds 2. The mask of the result is the source's cut down to the mergeable fields, not
    // joined to the old 0xFFFF, so the top bit drops out.
    from.dmFields = dm::kCopies | 0x80000000;  // a bit no field of the merge has
    MergeDevModeFields(into, from);
    EXPECT_EQ(into.dmCopies, 5);
    EXPECT_EQ(into.dmOrientation, 1);
    EXPECT_EQ(into.dmFields, dm::kCopies);
    EXPECT_EQ(MergeableFields(), 0x7FFFF1Fu);
}

TEST_F(PrinterTest, TheDefaultPrinterIsSelectedWhenNothingIsStored)
{
    binaryDriver = false;  // as an older "Frame Info" key left it
    selection.LoadPrinterSettings(file);
    // Loading leaves the flag as it was found and does not switch it back on.
    EXPECT_FALSE(binaryDriver);
    EXPECT_EQ(selection.GetPrinterName(), "Office");
    ASSERT_TRUE(selection.devMode());
    EXPECT_EQ(selection.devMode()->dmPaperSize, 9);
}

TEST_F(PrinterTest, StoredSettingsComeBackForTheStoredPrinter)
{
    ASSERT_TRUE(selection.SelectPrinter("Plotter"));
    // Starts from the printer's own settings and changes two of them, so the check after the
    // reload can tell stored values from defaults.
    DevMode asked = *selection.devMode();
    asked.dmCopies = 4;
    asked.dmOrientation = 2;
    ASSERT_TRUE(selection.SetupPrtConfig(&asked, "Plotter", nullptr));
    selection.m_bMinPrtProgress = true;
    selection.SavePrinterSettings(file, true);
    EXPECT_EQ(section().text("wDevice", ""), "Plotter");
    EXPECT_EQ(section().text("wOutput", ""), "lpd://plotter");
    // Plotter is not the default printer; after the reload the lowest bit of defaultFlags has to
    // say the same.
    EXPECT_EQ(section().text("wDefault", ""), "0");
    EXPECT_EQ(section().text("MinPrtProgress", ""), "Yes");

    bool binary = true;
    // A second selection over the same store and file plays the next start of the program: what it
    // knows can only come from the saved keys.
    PrinterSelection later(store, printers, binary);
    later.hooks.hasMainWindow = [] { return true; };
    later.LoadPrinterSettings(file);
    EXPECT_EQ(later.GetPrinterName(), "Plotter");
    ASSERT_TRUE(later.devMode());
    EXPECT_EQ(later.devMode()->dmCopies, 4);
    EXPECT_EQ(later.devMode()->dmOrientation, 2);
    EXPECT_EQ(later.devNames()->defaultFlags & 1, 0);
    EXPECT_TRUE(later.m_bMinPrtProgress);
}

TEST_F(PrinterTest, AnOldFormLoadsWithEveryFieldAndIsDeletedAtTheNextSave)
{
    SettingsIo s = section();
    s.write("wDevice", "Plotter");
    // The mask in this text is 0, yet the 7 copies in twelfth place must arrive, which works only
    // because the old form marks all fields as set.
    s.write("PrtDM", "1025,0,156,0,0,0,2,9,0,0,0,7,0,0,2,1,600,0");
    selection.LoadPrinterSettings(file);
    ASSERT_TRUE(selection.devMode());
    EXPECT_EQ(selection.devMode()->dmCopies, 7);
    // The text holds no device name; it comes from the printer's own settings, into which the
    // stored fields are merged.
    EXPECT_EQ(selection.devMode()->dmDeviceName, "Plotter");
    // Saving replaces the old key with the new form, so a later load does not find two versions of
    // the settings.
    selection.SavePrinterSettings(file, false);
    EXPECT_FALSE(section().has("PrtDM"));
    EXPECT_TRUE(section().has("NewPrtDM"));
    EXPECT_FALSE(section().has("BinaryPrtDriver"));
}

TEST_F(PrinterTest, LoadingReadsTheKeysAndAsksThePrintersOnlyAtTheFirstUse)
{
    section().write("wDevice", "Plotter");
    selection.LoadPrinterSettings(file);
    EXPECT_EQ(printers.asked, 0) << "a start does not wait for the printer system";
    // The keys were read at the load: a later change of the file is not what was loaded.
    section().write("wDevice", "Vanished");
    // The name is the first thing asked for, so the stored printer is looked up only here, with
    // the key as it was at the load.
    EXPECT_EQ(selection.GetPrinterName(), "Plotter");
    EXPECT_GT(printers.asked, 0);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(PrinterTest, KeysUnderPlainPrinterAreReadWhenTheFamilyHasNone)
{
    // Nothing is written under the family's own section, so the load has to fall back to the plain
    // one.
    section("Printer").write("wDevice", "Plotter");
    selection.LoadPrinterSettings(file);
    EXPECT_EQ(selection.GetPrinterName(), "Plotter");
}

TEST_F(PrinterTest, ASourceNamingOnlyCopiesChangesOnlyTheCopies)
{
    DevMode src;
    src.dmCopies = 3;
    src.dmOrientation = 2;
    src.dmPaperSize = 1;
    src.dmFields = dm::kCopies;
    DevMode result;
    ASSERT_TRUE(selection.SetupPrtConfig(&src, "Office", &result));
    // The expected result is the printer's own settings with the 3 copies put in. Orientation and
    // paper size of the source are ignored because its mask does not name them, and the mask
    // itself becomes that of the source.
    DevMode expected = printers.printers["Office"].mode;
    expected.dmCopies = 3;
    expected.dmFields = dm::kCopies;
    EXPECT_EQ(result, expected);
    EXPECT_EQ(*selection.devMode(), expected);
}

TEST_F(PrinterTest, AStoredPrinterThatIsGoneLeavesTheDefaultSelected)
{
    section().write("wDevice", "Vanished");
    // These settings ask for 3 copies on the missing printer. They must not be applied to the
    // default one, which keeps its 1 copy below.
    section().write("NewPrtDM", "1025,0,156,0,257,2,0,0,0,0,3,0,0,0,0,0,0");
    selection.LoadPrinterSettings(file);
    EXPECT_EQ(selection.GetPrinterName(), "Office");
    EXPECT_EQ(selection.devMode()->dmCopies, 1);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("SetupPrtConfig(Vanished)"), std::string::npos) << g_boxes[0];
    // A failed choice returns false and leaves the current printer selected.
    EXPECT_FALSE(selection.SelectPrinter("Vanished"));
    EXPECT_EQ(selection.GetPrinterName(), "Office");
}

TEST_F(PrinterTest, AnotherPrintersDefaultsLeaveTheSelectionAlone)
{
    selection.LoadPrinterSettings(file);
    const DevMode before = *selection.devMode();
    // Asking for another printer's defaults returns a separate result; the comparison below shows
    // that the selected printer's settings were not overwritten on the way.
    auto plotter = selection.GetPrinterDefaultDevMode("Plotter");
    ASSERT_TRUE(plotter);
    EXPECT_EQ(plotter->dmDeviceName, "Plotter");
    EXPECT_EQ(*selection.devMode(), before);
}

TEST_F(PrinterTest, AnEmptyNameOpensThePrintSetUpAndOnlyAChangeIsNotified)
{
    // The call returns true even though the dialog is cancelled, so the result says nothing about
    // a change; the notice does.
    EXPECT_TRUE(selection.SelectPrinter(""));
    EXPECT_EQ(printers.dialogs, 1);
    EXPECT_EQ(changes, 0);  // cancelled

    printers.dialogAnswer = [](DevMode &, DevNames &) {};
    selection.OnFilePrintSetup();
    EXPECT_EQ(changes, 0);  // confirmed without a change

    // Fills in the names and the settings together, as both have to describe the same printer.
    printers.dialogAnswer = [this](DevMode &mode, DevNames &names) {
        names = *printers.names("Plotter");
        mode = *printers.defaults("Plotter");
        mode.dmCopies = 2;
    };
    selection.OnFilePrintSetup();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(selection.GetPrinterName(), "Plotter");
}

TEST_F(PrinterTest, WithoutAnyPrinterNothingIsSelectedAndNothingBreaks)
{
    // The fake list is emptied before the load, so there is neither a stored printer nor a default
    // to fall back on.
    printers.printers.clear();
    selection.LoadPrinterSettings(file);
    EXPECT_EQ(selection.GetPrinterName(), "");
    EXPECT_FALSE(selection.GetPrinterDevMode());
    EXPECT_FALSE(selection.SelectPrinter("Office"));
    selection.SavePrinterSettings(file, false);
    // With no printer selected, saving writes no device key, so the next load does not look for a
    // printer with an empty name.
    EXPECT_FALSE(section().has("wDevice"));
}

TEST_F(PrinterTest, ThePrintStatusFormatGetsTheCancelLineUnlessItIsThePlainOne)
{
    selection.SetPrintStatusText(ids::kPrintStatus);
    EXPECT_EQ(selection.m_strPrintStatusFmt, platform::resources::text(ids::kPrintStatus));
    // Any text but the plain status gets the cancel line after a line break; the no-printer text
    // stands for those here.
    selection.SetPrintStatusText(ids::kNoPrinter);
    EXPECT_EQ(selection.m_strPrintStatusFmt, std::string(platform::resources::text(ids::kNoPrinter)) + "\n" +
                                                 std::string(platform::resources::text(ids::kPrintStatusCancel)));
    // Without a progress dialog nothing is shown.
    std::string title;
    selection.hooks.setTitle = [&](const std::string &t) { title = t; };
    selection.ShowPrintStatus(3);
    EXPECT_EQ(title, "");
}

TEST(QtPrinterList, AnUnknownPrinterHasNoSettings)
{
    // Uses the real printer list, so the name has to be one that no machine knows. All three calls
    // report failure instead of turning to the default printer.
    QtPrinterList list;
    EXPECT_FALSE(list.defaults("no such printer anywhere"));
    EXPECT_FALSE(list.names("no such printer anywhere"));
    EXPECT_FALSE(list.apply("no such printer anywhere", DevMode{}));
}

} // namespace
} // namespace app::ui
