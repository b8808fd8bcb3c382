// The print spooler of the run: two first-in-first-out queues, screen hard copies and captured
// print files, worked off on the main thread one job at a time when WM_PRINTQUEUED arrives,
// hard copies first. A print file goes raw to its queue (RawPrinter.h) and its temporary file
// is deleted afterwards, printed, failed or cancelled. Messages are pumped between and during
// jobs; the list of busy printers keeps a second job from starting inside the first.
#pragma once

#include "platform/messagetarget.h"
#include "print/spool/PrintShell.h"
#include "print/spool/RawPrinter.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace print {

// One captured print file, owned by the spooler from queueing to deletion.
struct CPrtJob {
    std::string m_strPrinter;
    std::filesystem::path m_strFile;
    uint32_t m_nPages = 0;
};

// One screen hard copy: the printer the user chose and the picture, printed by the program's
// renderer.
class CHCopyJob {
public:
    virtual ~CHCopyJob() = default;
    // "<device> - <port>"; empty when the choice names no printer.
    virtual std::string printerLabel() const = 0;
    virtual bool print(const std::string &docName) = 0;
};

// The character grid a rendered job is laid out on: the profile's "LL" columns and "PL" lines.
struct PageGrid {
    static constexpr uint16_t kColumns = 80, kLines = 58; // where the profile gives 0
    uint16_t columns = kColumns, lines = kLines;
    static PageGrid Of(int lineLength, int pageLength);
};

// Renders a print file of a "WIN_ONLY" profile on its printer (the Windows printer renderer);
// `canceled` is the spooler's cancel of the running job.
class JobRenderer {
public:
    virtual ~JobRenderer() = default;
    virtual bool Render(const CPrtJob &job, PageGrid grid, const std::string &docName, const bool &canceled) = 0;
};

class CPrtSpool : public platform::MessageTarget {
public:
    static constexpr platform::MessageId WM_PRINTQUEUED = 0x0400 + 2595;
    static constexpr platform::TimerId kReadyTimer = 7;
    static constexpr size_t kBlockSize = 1024;

    explicit CPrtSpool(PrintShell &shell);
    // Jobs still queued are not printed; their files are removed.
    ~CPrtSpool() override;

    // Queues a captured file; an empty or missing one is deleted instead.
    void AddPrtJob(const std::filesystem::path &fileName, const std::string &printerName, uint32_t pages);
    void AddHardCopy(std::unique_ptr<CHCopyJob> job);
    // Asks before pending work is dropped; false when the user keeps it.
    bool CancelPendingJobs();
    // The diagnostics' print-file tool: the file rendered on the printer as a "WIN_ONLY" job.
    bool PrintBinFile(const std::filesystem::path &file, const std::string &printer);
    // The progress box's Cancel: the running copy stops at its next block.
    void Cancel() { m_bCanceled = true; }

    // The renderer of "WIN_ONLY" jobs; without one they are reported as not available.
    void SetRenderer(JobRenderer *renderer) { m_renderer = renderer; }

    void SetCapturing(bool capturing) { m_bCapturing = capturing; }
    // False on the old print path ("OldPrtMode"), which the capture's form-feed rule consults.
    bool UseRawSpooler() const;
    bool IsCanceled() const { return m_bCanceled; }

    bool IsBusy() const { return !m_BusyPrinters.empty(); }

private:
    platform::LResult OnSpoolerMsg(const platform::Message &m);
    platform::LResult OnTimer(const platform::Message &m);
    static const platform::MessageHandler kHandlers[];

    void PostToSpooler();
    std::string NextDocName();
    void DoPrtJob();
    void DoHCopyJob();
    bool RawPrint(const CPrtJob &job);
    bool RawPrintFile(const CPrtJob &job);
    bool W32bit_RawPrt(std::FILE *file, const CPrtJob &job);
    bool PrintFile(std::FILE *file, RawPrinter &printer, const CPrtJob &job, PrintErrors &errors);
    bool PrintWithWinPrt(const CPrtJob &job, PageGrid grid);
    // A job's file removed, unless the print debugging keeps it.
    void DeleteJobFile(const std::filesystem::path &path);
    void SetPrinterBusy(const std::string &name, bool busy, bool notify);
    void NotifyPrinted(const std::string &name);
    void StartReadyTimer();

    PrintShell &m_shell;
    JobRenderer *m_renderer = nullptr;
    std::deque<std::unique_ptr<CHCopyJob>> m_HCopyQueue;
    std::deque<CPrtJob> m_PrtQueue;
    std::vector<std::string> m_BusyPrinters;
    bool m_bCanceled = false;
    bool m_bCapturing = false;
    uint16_t m_wDocCount = 0;
    uint16_t m_wReadyTimers = 0;
    uint64_t m_fileSize = 0;
};

} // namespace print
