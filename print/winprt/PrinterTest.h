// The printer test: a test print file rendered on a chosen printer without a host, its
// progress box shown even while boxes are off, every print command taken as supported; with
// the printer's settings, the description file "PRESO.DATA" is written first. The first page
// of the printed document is kept as the test's picture ("PRESO.TIF") for the test dialog.
#pragma once

#include "print/winprt/PrinterOutput.h"
#include "print/winprt/WinPrtShell.h"

#include <filesystem>
#include <functional>
#include <string>

namespace print::winprt {

struct PrinterTestRun {
    WinPrtShell &shell;
    PrinterOutput &output;
    // Where a test file named without a folder lies.
    std::filesystem::path programFolder;
    // Writes the printer's description; none when there are no settings to describe.
    std::function<bool()> writeDescription;
    // Tells the user that the test file is missing or empty.
    std::function<void(const std::filesystem::path &)> reportMissing;
    // Where the first page of the printed document goes as a picture; none keeps none.
    std::filesystem::path picture;
};

// True when the job, and the description when asked for, succeeded.
bool PrinterTest(const std::string &printer, const std::filesystem::path &testFile, const PrinterTestRun &run);

// "PRESO_TEST_%s_%u": the printer and the number of the test in this run, from 0.
std::string NextPrinterTestName(const std::string &printer);

} // namespace print::winprt
