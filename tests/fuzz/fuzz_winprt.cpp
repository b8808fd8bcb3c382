// Fuzz entry of the Windows printer renderer: a print job's bytes, in pieces the first byte
// chooses, through the stream, the block collector and every print command into a PDF that is
// thrown away. Whatever the job holds, it ends, and its temporary file is gone afterwards.
#include "print/winprt/CWinPrt.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

void mustHold(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_winprt: %s does not hold\n", what);
    std::abort();
}

struct QuietShell final : print::winprt::WinPrtShell {
    std::optional<bool> selectionLandscape() override { return false; }
    // No: a failed command does not stop the job, so the rest of the input runs too.
    int messageBox(const std::string &, unsigned) override { return 7; }
    void peekAndPump() override {}
    bool printCommandsSupported(const std::string &) override { return true; }
    void warnUnsupported(const std::string &, const std::string &, int, int) override {}
    void trace(const std::string &, bool) override {}
    QDateTime now() override { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); }
    std::vector<std::string> fieldVariables() override { return {"HOME"}; }
    void setWaitCursor(bool) override {}
};

struct DroppedOutput final : print::winprt::PrinterOutput {
    std::optional<print::winprt::PrinterPage> pageOf(const std::string &) override
    {
        return print::winprt::PrinterPage{QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()),
                                          150};
    }
    bool deliver(const std::filesystem::path &pdf, const std::string &, const std::string &, std::string &) override
    {
        handed = pdf;
        return true;
    }
    std::filesystem::path handed;
};

} // namespace

// The renderer measures and draws with Qt's fonts: one offscreen application for the whole run.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_winprt";
    static char *argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = 1 + data[0] % 64;
    QuietShell shell;
    DroppedOutput output;
    {
        print::winprt::CWinPrt prt(shell, output);
        mustHold(prt.StartPrtJob(nullptr, "fuzz", 0, false), "a job starts");
        prt.SetJobBytesLeft(size - 1);
        for (size_t at = 1; at < size; at += piece)
            prt.PrintData(std::span(data + at, std::min(piece, size - at)), true);
        mustHold(prt.StopPrtJob(true), "a job stops");
        mustHold(!prt.IsPrinting(), "the document is over");
    }
    mustHold(output.handed.empty() || !std::filesystem::exists(output.handed), "the temporary file is gone");
    return 0;
}
