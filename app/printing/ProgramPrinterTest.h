// The printer test of the connection preferences: the printer's settings and description,
// the test dialog, and the program's renderer printing the test file.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

class QWidget;

namespace app::ui {

class PrinterList;

// The printer test with the run's printing (printer, test file, the description's writer, the
// missing test file's message): true when it passed.
using PrinterTestRun = std::function<bool(const std::string &, const std::filesystem::path &, std::function<bool()>,
                                          std::function<void(const std::filesystem::path &)>)>;

// run: none before the run's printing is made, and the printer cannot be tested.
void RunPrinterTestDialog(PrinterList &printers, const PrinterTestRun &run, const std::string &printer, QWidget *parent);

} // namespace app::ui
