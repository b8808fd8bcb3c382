// Printing as the program does it: the status box of host print jobs (opened at the start,
// showing the page and the printer, closed when the job is handed over) over the application's
// printer selection, and the print set-up over the private cupsd's queues.
#include "app/frame/COrvexwsApp.h"
#include "app/printing/PrintSetupDialog.h"
#include "app/printing/PrinterSelection.h"
#include "app/printing/ProgramPrinterTest.h"
#include "app/wiring/ProgramPrinting.h"

#include "platform/messagepump.h"
#include "platform/paths.h"
#include "print/image/ui/CPrtTestDlg.h"
#include "support/CMsgDlg.h"
#include "terminal/EmuData.h"

#include "DialogDriver.h"
#include "FakePrinters.h"
#include "PrivateCupsd.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace app::ui {
namespace {

// The visible status boxes of host print jobs.
std::vector<CMsgDlg *> visiblePrintingBoxes()
{
    // The application's top-level widgets include unrelated windows, so type, visibility and title
    // are checked together. A box that is closed but not yet deleted does not count.
    std::vector<CMsgDlg *> boxes;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = dynamic_cast<CMsgDlg *>(w); box && box->isVisible() && box->windowTitle().contains("Printing"))
            boxes.push_back(box);
    return boxes;
}

std::string statusLine(CMsgDlg &box)
{
    std::string text;
    // The text comes back through the first argument; 0 picks the line that holds the page and the
    // printer.
    box.GetMsg(text, 0);
    return text;
}

std::span<const uint8_t> bytes(std::string_view text)
{
    // The span owns nothing: it points into the caller's text, which has to live as long as the
    // span is used. The string literals passed in these tests do.
    return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

TEST(ProgramPrinting, TheStatusBoxNamesPageAndPrinterAndClosesAtTheHandOver)
{
    RegisterPrinterStrings(); // as the program does at its start
    COrvexwsApp app;
    app.SetPrinterList(std::make_unique<FakePrinters>());
    ProgramPrinting printing(app, [] { return nullptr; });
    terminal::ui::HostPeripherals &view = printing.peripherals();
    // What matters here is that its address is not null: the next test shows that an end with a
    // block and an end with nullptr are treated differently.
    const terminal::EmuData block{};

    // The second round shows that the first one left nothing behind: a new box has to open, and
    // the page count has to start at 1 again.
    for (int job = 1; job <= 2; ++job) {
        SCOPED_TRACE("job " + std::to_string(job));
        ASSERT_TRUE(view.StartPrintJob(&block));
        const std::vector<CMsgDlg *> boxes = visiblePrintingBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // Has to stop the test on a mismatch, since the pointer is dereferenced on the next line.
        ASSERT_EQ(app.printers().m_pMsgDlg, boxes[0]) << "the selection keeps the box it opened";
        CMsgDlg &box = *app.printers().m_pMsgDlg;
        EXPECT_TRUE(box.windowTitle().endsWith("Printing on 'Office'")) << box.windowTitle().toStdString();
        EXPECT_EQ(statusLine(box), "Printing page 1 on 'Office'...");
        view.WritePrintData(bytes("first page\f"));
        // The number is that of the page being filled, not of pages finished: one form feed has
        // gone through, so the line says 2.
        EXPECT_EQ(statusLine(box), "Printing page 2 on 'Office'...");
        view.WritePrintData(bytes("second page\f"));
        view.EndPrintJob(&block);
        EXPECT_FALSE(view.IsPrinting()) << "a host's end after a form feed hands the job over";
        EXPECT_EQ(app.printers().m_pMsgDlg, nullptr);
        EXPECT_TRUE(visiblePrintingBoxes().empty()) << "no box is left behind";
    }
}

TEST(ProgramPrinting, AnEndInTheMiddleOfAPageClosesTheBoxButKeepsTheJob)
{
    RegisterPrinterStrings(); // as the program does at its start
    COrvexwsApp app;
    app.SetPrinterList(std::make_unique<FakePrinters>());
    ProgramPrinting printing(app, [] { return nullptr; });
    terminal::ui::HostPeripherals &view = printing.peripherals();
    const terminal::EmuData block{};

    ASSERT_TRUE(view.StartPrintJob(&block));
    view.WritePrintData(bytes("no form feed yet"));
    // The page is still open, as no form feed has come. The host's end therefore takes away the
    // box but leaves the job printing, and later data could still join it.
    view.EndPrintJob(&block);
    EXPECT_TRUE(view.IsPrinting());
    EXPECT_TRUE(visiblePrintingBoxes().empty());
    // An end without a block finishes the job even in the middle of a page.
    view.EndPrintJob(nullptr);
    EXPECT_FALSE(view.IsPrinting());
}

TEST(PrintSetup, ListsTheQueuesWithTheDefaultMarkedAndKeepsTheChoice)
{
    // The server has to be up before the application is built, because the application lists the
    // print system's own queues. It brings one queue of its own; "second" is added and made the
    // default.
    printtest::PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.ready()) << "the private cupsd did not start";
    ASSERT_TRUE(cupsd.addQueue("second"));
    ASSERT_TRUE(cupsd.setDefault("second"));
    COrvexwsApp app; // the print system's own queues
    int changed = 0;
    app.printers().hooks.setupChanged = [&] { ++changed; };

    std::vector<std::string> listed, rawPapers;
    std::string preselected;
    // Registered before the set-up is opened: OnFilePrintSetup returns only after the dialog has
    // closed, so the dialog has to be worked from this callback.
    dialogtest::whenModalOpens([&](QWidget *w) {
        auto *dialog = dynamic_cast<PrintSetupDialog *>(w);
        if (!dialog)
            return;
        auto *queues = dialog->findChild<QComboBox *>("PrinterName");
        auto *papers = dialog->findChild<QComboBox *>("PaperSize");
        auto *landscape = dialog->findChild<QRadioButton *>("Landscape");
        ASSERT_TRUE(queues && papers && landscape);
        for (int i = 0; i < queues->count(); ++i)
            listed.push_back(queues->itemText(i).toStdString());
        // Read before the selection is changed below, so it is the queue the dialog chose by
        // itself.
        preselected = dialog->queue();
        dialogtest::saveGrab(*dialog, "print_setup");
        // Found by the item's data and not by its text, because the text can carry the "
        // (default)" mark. The papers are read after this switch, so they are those offered for
        // the raw queue.
        queues->setCurrentIndex(queues->findData(printtest::PrivateCupsd::kQueue));
        // A raw queue describes no paper, and takes any: the common sizes are offered.
        for (int i = 0; i < papers->count(); ++i)
            rawPapers.push_back(papers->itemText(i).toStdString());
        // Index 1 is "Letter / ANSI A" in the list just read, which has to come back as paper size
        // 1 in the settings.
        papers->setCurrentIndex(1);
        landscape->setChecked(true);
        dialog->accept();
    });
    app.printers().OnFilePrintSetup();
    EXPECT_EQ(listed, (std::vector<std::string>{printtest::PrivateCupsd::kQueue, "second (default)"}));
    EXPECT_EQ(preselected, "second") << "the set-up starts on the default queue";
    EXPECT_EQ(app.printers().GetPrinterName(), printtest::PrivateCupsd::kQueue);
    ASSERT_TRUE(app.printers().devMode());
    EXPECT_EQ(app.printers().devMode()->dmOrientation, 2) << "landscape";
    ASSERT_GE(rawPapers.size(), 2u);
    EXPECT_EQ(rawPapers[0], "A4");
    EXPECT_EQ(rawPapers[1], "Letter / ANSI A");
    EXPECT_EQ(app.printers().devMode()->dmPaperSize, 1) << "the raw queue keeps Letter (DMPAPER_LETTER)";
    EXPECT_EQ(changed, 1);

    dialogtest::whenModalOpens([](QWidget *w) {
        if (auto *dialog = dynamic_cast<PrintSetupDialog *>(w))
            dialog->reject();
    });
    app.printers().OnFilePrintSetup();
    // The counter still stands at 1 from the accepted set-up, so the hook was not called for the
    // cancelled one.
    EXPECT_EQ(changed, 1) << "a cancelled set-up changes nothing";
    EXPECT_EQ(app.printers().GetPrinterName(), printtest::PrivateCupsd::kQueue);
}

TEST(PrinterTest, AQueueWithoutALocationIsTestedAndDescribedWithWhereItSendsItsJobs)
{
    printtest::PrivateCupsd cupsd; // its queue has a device and no location, as most have
    ASSERT_TRUE(cupsd.ready()) << "the private cupsd did not start";
    ASSERT_TRUE(cupsd.setDefault(printtest::PrivateCupsd::kQueue));
    COrvexwsApp app; // the print system's own queues, the default one selected
    ProgramPrinting printing(app, [] { return nullptr; });
    // The application gets its printer test through this hook, and the dialog below is given the
    // same hook, so the whole path from the button to the queue is run.
    app.runPrinterTest = [&printing](const std::string &printer, const std::filesystem::path &file,
                                     std::function<bool()> describe,
                                     std::function<void(const std::filesystem::path &)> missing) {
        return printing.RunPrinterTest(printer, file, std::move(describe), std::move(missing));
    };
    const std::filesystem::path picture = platform::paths::userDataDir() / "PRESO.TIF";
    // A picture of an earlier run would make the check for its existence below pass without a test
    // page.
    std::filesystem::remove(picture);

    std::string result;
    dialogtest::whenModalOpens([&](QWidget *w) {
        auto *dialog = dynamic_cast<print::ui::CPrtTestDlg *>(w);
        if (!dialog)
            return;
        dialogtest::RejectIfOpen closing{dialog};
        // The test page prints while this loop pumps messages. OK becoming visible marks the end;
        // after 60 seconds the wait gives up, and the text read next is whatever the dialog shows
        // then.
        platform::pumpUntil([&] { return dialog->Item(print::ui::CPrtTestDlg::kOk)->isVisible(); },
                            std::chrono::seconds(60));
        result = static_cast<QLabel *>(dialog->Item(print::ui::CPrtTestDlg::kText))->text().toStdString();
        dialogtest::saveGrab(*dialog, "printer_test_no_location");
        dialog->accept();
    });
    RunPrinterTestDialog(app.printerList(), app.runPrinterTest, printtest::PrivateCupsd::kQueue, nullptr);
    EXPECT_EQ(result, std::string("The test page was printed on ") + printtest::PrivateCupsd::kQueue + ".");
    EXPECT_TRUE(std::filesystem::exists(picture));
    std::ifstream dump(platform::paths::userDataDir() / "PRESO.DATA");
    // Stream buffer iterators keep blanks and line ends, which the search below needs: its leading
    // "\n" ties the match to the start of a line.
    const std::string described{std::istreambuf_iterator<char>(dump), std::istreambuf_iterator<char>()};
    EXPECT_NE(described.find("\nOutputPort$ $ $ testfile:" + cupsd.outputFile().string()), std::string::npos)
        << described;
}

} // namespace
} // namespace app::ui
