// The printer test; see PrinterTest.h.
#include "print/winprt/PrinterTest.h"

#include "print/winprt/CWinPrt.h"
#include "print/winprt/PrinterConfig.h"
#include "print/winprt/WinPrtText.h"

#include <QProcess>
#include <QStandardPaths>

#include <system_error>

#include <sys/stat.h>

namespace print::winprt {

namespace {

// PrinterTest refuses names by their length in bytes: a name of 254 bytes goes through, one of 255
// does not.
constexpr size_t kMaxPrinterName = 254;

// The program around the test, except that no print command is refused for lack of a host.
class TestShell final : public WinPrtShell {
public:
    // Keeps a reference to the program's shell, which must outlive this object.
    explicit TestShell(WinPrtShell &program) : m_program(program) {}
    std::optional<bool> selectionLandscape() override { return m_program.selectionLandscape(); }
    int messageBox(const std::string &text, unsigned type) override { return m_program.messageBox(text, type); }
    void peekAndPump() override { m_program.peekAndPump(); }
    bool printCommandsSupported(const std::string &) override { return true; }
    void warnUnsupported(const std::string &title, const std::string &detail, int version, int supported) override
    {
        m_program.warnUnsupported(title, detail, version, supported);
    }
    void trace(const std::string &line, bool extraInfo) override { m_program.trace(line, extraInfo); }
    QDateTime now() override { return m_program.now(); }
    std::vector<std::string> fieldVariables() override { return m_program.fieldVariables(); }
    void setWaitCursor(bool on) override { m_program.setWaitCursor(on); }
    ProgressSettings progressSettings() override { return m_program.progressSettings(); }
    // Reading and changing the settings both go to the program's shell. The base class would keep
    // them in this short-lived object, so a change the user makes in the box would be lost when
    // the test ends.
    void setProgressSettings(const ProgressSettings &settings) override { m_program.setProgressSettings(settings); }
    std::optional<QPoint> mainWindowCorner() override { return m_program.mainWindowCorner(); }
    void showProgressTitle(const std::optional<std::string> &title) override { m_program.showProgressTitle(title); }
    // Forwarded because the base class version finds no file and sets an error text.
    std::optional<std::filesystem::path> fetchHostFile(const std::string &hostName,
                                                       std::span<const uint8_t, kHostFileInfoSize> info,
                                                       uint16_t fetchFlags, std::string &why) override
    {
        return m_program.fetchHostFile(hostName, info, fetchFlags, why);
    }

private:
    WinPrtShell &m_program;
};

// The printer's output, which also keeps the document's first page as the test's picture.
class PictureOutput final : public PrinterOutput {
public:
    PictureOutput(PrinterOutput &output, std::filesystem::path picture)
        : m_output(output), m_picture(std::move(picture))
    {
    }
    std::optional<PrinterPage> pageOf(const std::string &printer) override { return m_output.pageOf(printer); }
    bool deliver(const std::filesystem::path &pdf, const std::string &printer, const std::string &docName,
                 std::string &error) override
    {
        // The picture is a by-product: KeepFirstPage reports nothing back, so the result and the
        // error text come from the real output alone.
        if (!m_picture.empty())
            KeepFirstPage(pdf);
        return m_output.deliver(pdf, printer, docName, error);
    }

private:
    // poppler's pdftoppm draws the page; without it the test has no picture.
    void KeepFirstPage(const std::filesystem::path &pdf) const
    {
        std::error_code ec;
        const QString tool = QStandardPaths::findExecutable("pdftoppm");
        if (tool.isEmpty())
            return;
        // With -singlefile pdftoppm appends ".tif" to the name it is given. A picture PRESO.TIF
        // gives the stem PRESO.part and the tool writes PRESO.part.tif. Staying in the picture's
        // own folder lets the rename below put a finished file in place in one step.
        const std::filesystem::path stem = m_picture.parent_path() / (m_picture.stem().string() + ".part");
        QProcess process;
        // The picture is the user's own, like the description beside it.
        process.setChildProcessModifier([] { ::umask(077); });
        process.start(tool, {"-r", "100", "-f", "1", "-l", "1", "-singlefile", "-tiff", "-tiffcompression", "lzw",
                             QString::fromStdString(pdf.string()), QString::fromStdString(stem.string())});
        const std::filesystem::path made = stem.string() + ".tif";
        // A tool that does not start, runs past 30 seconds or exits with an error leaves the test
        // without a picture.
        if (process.waitForFinished(30000) && process.exitCode() == 0)
            std::filesystem::rename(made, m_picture, ec);
        // Clears what a failed run left behind; after a successful rename there is nothing under
        // this name and the call does nothing.
        std::filesystem::remove(made, ec);
    }

    PrinterOutput &m_output;
    std::filesystem::path m_picture;
};

} // namespace

std::string NextPrinterTestName(const std::string &printer)
{
    // One counter serves all printers: a first test on "Office" is PRESO_TEST_Office_0, and a next
    // one on "Lab" is PRESO_TEST_Lab_1.
    static unsigned next = 0;
    return FormatText("PRESO_TEST_%s_%u", printer.c_str(), next++);
}

bool PrinterTest(const std::string &printer, const std::filesystem::path &testFile, const PrinterTestRun &run)
{
    // The picture shown after the test is this test's or none, never an earlier one's.
    std::error_code removed;
    // Comes before the checks, so that a test refused for its name or its file also leaves no old
    // picture to show.
    if (!run.picture.empty())
        std::filesystem::remove(run.picture, removed);
    if (printer.empty() || printer.size() > kMaxPrinterName)
        return false;
    // A bare "TEST.PRT" is looked for in the program folder; "jobs/TEST.PRT" has a folder and is
    // taken as it stands.
    const std::filesystem::path file = testFile.has_parent_path() ? testFile : run.programFolder / testFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0) {
        if (run.reportMissing)
            run.reportMissing(file);
        return false;
    }
    PrinterConfig config;
    config.printerName = printer;
    config.columns = 80;
    config.lines = 58;
    config.spare = 0;
    config.colour = 15;
    // Order matters: the renderer is given the two wrappers, so they are declared before it and
    // destroyed after it.
    TestShell shell(run.shell);
    PictureOutput output(run.output, run.picture);
    CWinPrt prt(shell, output);
    prt.ForceProgressDialog(true);
    // A job that did not start is not stopped; from here on, each path must reach StopPrtJob.
    if (!prt.StartPrtJob(&config, NextPrinterTestName(printer), 0, false))
        return false;
    // Without a writer the description counts as written. When writing fails, the file is not
    // printed, but the started job is still ended below.
    bool ok = !run.writeDescription || run.writeDescription();
    if (ok)
        ok = prt.PrintFile(file, false, 0, 0, 0, false, ',');
    // StopPrtJob stands first so that the && cannot skip it. A failed description or print makes
    // the result false even when stopping succeeds.
    return prt.StopPrtJob(ok) && ok;
}

} // namespace print::winprt
