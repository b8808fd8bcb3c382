// The printer test dialog in the program; see ProgramPrinterTest.h.
#include "app/printing/ProgramPrinterTest.h"

#include "shell/QWSMessageBox.h"
#include "app/printing/PrinterDataDump.h"
#include "app/printing/PrinterSettingsAccess.h"

#include "platform/paths.h"
#include "platform/resources.h"
#include "print/image/ui/CPrtTestDlg.h"
#include "support/LibraryBoxes.h"

namespace app::ui {

namespace {

// A printer test text of the program, with the name in it.
void ShowTestMessage(unsigned id, const std::string &name)
{
    QWSMessageBox(platform::resources::format(id, {name}), msgbox::kOk | msgbox::kIconExclamation);
}

} // namespace

// Gathers the printer's settings and names once, then lets the dialog start test runs that use
// them. Without a run function, settings or names it shows a message and opens no dialog.
void RunPrinterTestDialog(PrinterList &printers, const PrinterTestRun &runTest, const std::string &printer,
                          QWidget *parent)
{
    std::optional<DevMode> mode;
    const std::optional<DevNames> names = printers.names(printer);
    // A null block pointer skips the check for driver and port names; WritePrinterDataDump makes
    // that check itself and returns false.
    if (!runTest || !GetPrinterDevData(printers, printer, mode, nullptr) || !mode || !names) {
        QWSMessageBox("The printer '" + printer + "' cannot be tested: its settings are not available.",
                      msgbox::kOk | msgbox::kIconExclamation);
        return;
    }
    // Captures the locals by reference, which holds because exec() below does not return until the
    // dialog closes.
    const auto run = [&](const std::string &tested, const std::filesystem::path &testFile) {
        // Passed on as a callback, so the description is written only if and when the run asks for
        // it.
        const auto describe = [&] {
            return WritePrinterDataDump(platform::paths::userDataDir(), tested, &*mode, &*names, PrinterFontFamilies());
        };
        const auto missing = [](const std::filesystem::path &file) {
            ShowTestMessage(print::ui::CPrtTestDlg::kFileMissing, file.string());
        };
        return runTest(tested, testFile, describe, missing);
    };
    print::ui::CPrtTestDlg dialog(printer, {platform::paths::dataDir(), platform::paths::userDataDir()}, run,
                                  ShowTestMessage, parent);
    dialog.exec();
}

} // namespace app::ui
