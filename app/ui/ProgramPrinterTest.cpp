// The printer test dialog in the program; see ProgramPrinterTest.h.
#include "app/ui/ProgramPrinterTest.h"

#include "shell/QWSMessageBox.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/PrinterDataDump.h"
#include "app/ui/PrinterSettingsAccess.h"

#include "platform/paths.h"
#include "platform/resources.h"
#include "print/image/ui/CPrtTestDlg.h"
#include "support/LibraryBoxes.h"

namespace app::ui {

namespace {

// A printer test text of the program, with the name in it.
void ShowTestMessage(unsigned id, const std::string &name)
{
    std::string text(platform::resources::text(id));
    if (const size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, name);
    QWSMessageBox(text, msgbox::kOk | msgbox::kIconExclamation);
}

} // namespace

void RunPrinterTestDialog(COrvexwsApp &app, const std::string &printer, QWidget *parent)
{
    std::optional<DevMode> mode;
    const std::optional<DevNames> names = app.printerList().names(printer);
    if (!app.runPrinterTest || !GetPrinterDevData(app.printerList(), printer, mode, nullptr) || !mode || !names) {
        QWSMessageBox("The printer '" + printer + "' cannot be tested: its settings are not available.",
                      msgbox::kOk | msgbox::kIconExclamation);
        return;
    }
    const auto run = [&](const std::string &tested, const std::filesystem::path &testFile) {
        const auto describe = [&] {
            return WritePrinterDataDump(platform::paths::userDataDir(), tested, &*mode, &*names, PrinterFontFamilies());
        };
        const auto missing = [](const std::filesystem::path &file) {
            ShowTestMessage(print::ui::CPrtTestDlg::kFileMissing, file.string());
        };
        return app.runPrinterTest(tested, testFile, describe, missing);
    };
    print::ui::CPrtTestDlg dialog(printer, {platform::paths::dataDir(), platform::paths::userDataDir()}, run,
                                  ShowTestMessage, parent);
    dialog.exec();
}

} // namespace app::ui
