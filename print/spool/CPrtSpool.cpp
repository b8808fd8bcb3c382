// The print spooler; see CPrtSpool.h.
#include "print/spool/CPrtSpool.h"

#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "print/spool/CaptureFiles.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <strings.h>
#include <system_error>

namespace print {

using platform::LResult;
using platform::Message;

// Each value is judged alone: Of(132, 70000) keeps the 132 columns and takes kLines for the
// length.
PageGrid PageGrid::Of(int lineLength, int pageLength)
{
    // A grid line is 16 bits wide; what does not fit is taken as not given.
    const auto take = [](int value, uint16_t otherwise) {
        return value > 0 && value <= 0xFFFF ? uint16_t(value) : otherwise;
    };
    return {take(lineLength, kColumns), take(pageLength, kLines)};
}

static constexpr auto kReadyNoticeTime = std::chrono::milliseconds(5000);

const platform::MessageHandler CPrtSpool::kHandlers[] = {
    platform::handler<&CPrtSpool::OnSpoolerMsg>(WM_PRINTQUEUED),
    platform::handler<&CPrtSpool::OnTimer>(platform::WM_TIMER),
};

CPrtSpool::CPrtSpool(PrintShell &shell) : MessageTarget(kHandlers), m_shell(shell) { RemoveStaleCaptureFiles(); }

// Jobs that never got their turn lose their files here, without the question DeleteJobFile may
// ask.
CPrtSpool::~CPrtSpool()
{
    for (const auto &job : m_PrtQueue)
        DeleteTempFile(job.m_strFile);
}

bool CPrtSpool::UseRawSpooler() const { return !m_shell.oldPrtMode(); }

// Posting lets the caller return first; the printing then starts from the message loop.
void CPrtSpool::PostToSpooler() { platform::postMessage(id(), WM_PRINTQUEUED); }

// Each call uses up a number, written in hex with at least four digits: count 10 gives QWSp000a.
std::string CPrtSpool::NextDocName()
{
    std::array<char, 20> name{};
    std::snprintf(name.data(), name.size(), "QWSp%04x", unsigned(m_wDocCount++));
    return name.data();
}

// The spooler takes over the file. One whose size cannot be read or is zero is not queued but goes
// straight to DeleteJobFile.
void CPrtSpool::AddPrtJob(const std::filesystem::path &fileName, const std::string &printerName, uint32_t pages)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(fileName, ec);
    if (ec || size == 0) {
        if (m_shell.tracing())
            m_shell.trace("\nRechaza prt job '" + fileName.string() + "' porque es nulo !!");
        DeleteJobFile(fileName);
        return;
    }
    m_PrtQueue.push_back({printerName, fileName, pages});
    PostToSpooler();
}

// The job must not be null, since DoHCopyJob uses it unchecked.
void CPrtSpool::AddHardCopy(std::unique_ptr<CHCopyJob> job)
{
    m_HCopyQueue.push_back(std::move(job));
    PostToSpooler();
}

// Works both queues off, hard copies first. A busy printer means that a job is running further up
// the stack and its pump delivered this message; the nested call then leaves the new work to the
// outer loop, which looks at the queues again after its job.
LResult CPrtSpool::OnSpoolerMsg(const Message &)
{
    m_bCanceled = false;
    while ((!m_HCopyQueue.empty() || !m_PrtQueue.empty()) && m_BusyPrinters.empty()) {
        platform::peekAndPump();
        if (m_bCanceled)
            break;
        if (!m_BusyPrinters.empty()) // a nested message started a job meanwhile
            break;
        // The pump may have run a cancel or a nested job that emptied a queue, so each is tested
        // again before its front is taken.
        if (!m_HCopyQueue.empty())
            DoHCopyJob();
        else if (!m_PrtQueue.empty())
            DoPrtJob();
    }
    return 0;
}

// The job leaves the queue before it prints, because the pump in PrintFile can run
// CancelPendingJobs, which pops the front. The printer stays marked busy for the whole print,
// which keeps nested spooler messages from starting another job.
void CPrtSpool::DoPrtJob()
{
    const CPrtJob job = std::move(m_PrtQueue.front());
    m_PrtQueue.pop_front();
    SetPrinterBusy(job.m_strPrinter, true, false);
    const bool printed = RawPrint(job);
    SetPrinterBusy(job.m_strPrinter, false, printed);
}

void CPrtSpool::DoHCopyJob()
{
    const std::unique_ptr<CHCopyJob> job = std::move(m_HCopyQueue.front());
    m_HCopyQueue.pop_front();
    // Without a label the job is dropped, with neither a busy mark nor a notice.
    const std::string label = job->printerLabel();
    if (label.empty())
        return;
    SetPrinterBusy(label, true, false);
    job->print(NextDocName());
    // The outcome of print() is not looked at, so the notice goes out in any case.
    SetPrinterBusy(label, false, true);
}

bool CPrtSpool::RawPrint(const CPrtJob &job)
{
    const auto profile = m_shell.currentProfile();
    if (!profile)
        return false; // the file waits on disk until a profile is open again
    const bool printed = profile->winOnly
                             ? PrintWithWinPrt(job, PageGrid::Of(profile->lineLength, profile->pageLength))
                             : RawPrintFile(job);
    // Only a traced failure asks before the file goes; otherwise a failed job's file is deleted
    // just like a printed one.
    if (!printed && m_shell.tracing()) {
        m_shell.trace("\nRawPrint() Failed !!!!!!!");
        if (!m_shell.askYesNo("Borrar fichero temporal '" + job.m_strFile.string() + "' ?"))
            return printed; // kept for a look at what the host sent
    }
    DeleteJobFile(job.m_strFile);
    return printed;
}

// With winPrtDebug on, a "no" keeps the file; with it off, nobody is asked.
void CPrtSpool::DeleteJobFile(const std::filesystem::path &path)
{
    if (m_shell.winPrtDebug() &&
        !m_shell.askYesNo("OK to delete temp file '" + path.string() + "' from QWS prt spooler ?"))
        return;
    DeleteTempFile(path);
}

bool CPrtSpool::RawPrintFile(const CPrtJob &job)
{
    std::error_code ec;
    // PrintFile measures its progress against this size and the error report quotes it, so it must
    // be set before W32bit_RawPrt.
    m_fileSize = std::filesystem::file_size(job.m_strFile, ec);
    if (ec) {
        if (m_shell.tracing())
            m_shell.trace("ATENCION: " + job.m_strFile.string() + ": temporary PRT file not found !!");
        return false;
    }
    std::FILE *file = std::fopen(job.m_strFile.c_str(), "rb");
    if (!file)
        return false;
    // The old print path has no meaning here: it prints through the raw one too.
    const bool printed = W32bit_RawPrt(file, job);
    std::fclose(file);
    return printed;
}

namespace {

// The reports of a host job's raw printing: the file goes once the job failed, so each report
// says that the job is dropped, and where the printer is chosen when it is the printer that
// cannot be had.
class DroppedJobErrors final : public PrintErrors {
public:
    // Keeps a reference to the reporter it forwards to, which must outlive it.
    DroppedJobErrors(PrintErrors &to, std::string docName, uint64_t size)
        : m_to(to), m_docName(std::move(docName)), m_size(size)
    {
    }
    void reportLastError(const std::string &action, const std::string &printer, const std::string &error) override
    {
        std::string text = error + "\n\nThe host's print job " + m_docName + " (" + std::to_string(m_size) +
                           " bytes) was not printed and is dropped.";
        if (action == kOpenPrinterAction)
            text += " Choose the printer for host jobs in File > Print Setup.";
        m_to.reportLastError(action, printer, text);
    }
    bool tracing() const override { return m_to.tracing(); }
    void trace(const std::string &text) override { m_to.trace(text); }
    bool winPrtDebug() const override { return m_to.winPrtDebug(); }
    bool askYesNo(const std::string &text) override { return m_to.askYesNo(text); }

private:
    PrintErrors &m_to;
    std::string m_docName;
    uint64_t m_size;
};

} // namespace

bool CPrtSpool::W32bit_RawPrt(std::FILE *file, const CPrtJob &job)
{
    const std::string docName = NextDocName();
    DroppedJobErrors errors(m_shell, docName, m_fileSize);
    // Reported as a failed open, so that DroppedJobErrors adds the hint about Print Setup.
    if (job.m_strPrinter.empty()) {
        errors.reportLastError(kOpenPrinterAction, {},
                               "No printer is chosen, and the print system has no default printer.");
        return false;
    }
    RawPrinter printer;
    if (!OpenRawPrt(job.m_strPrinter, docName, printer, errors))
        return false;
    // PrintFile aborts the print job itself on failure, so CloseRawPrt is reached only after all
    // data was written.
    if (!PrintFile(file, printer, job, errors))
        return false;
    return CloseRawPrt(printer, errors);
}

// Copies the file to the printer block by block and pumps messages before each write, so the user
// can cancel between blocks. The flag is therefore tested on both sides of the pump. Every way out
// of the loop is a break, so the progress display is always ended.
bool CPrtSpool::PrintFile(std::FILE *file, RawPrinter &printer, const CPrtJob &job, PrintErrors &errors)
{
    std::array<uint8_t, kBlockSize> block;
    m_shell.beginProgress(job.m_strPrinter);
    m_bCanceled = false;
    bool result = true;
    uint64_t done = 0;
    for (;;) {
        const size_t count = std::fread(block.data(), 1, block.size(), file);
        if (count == 0) {
            // A read of nothing means either the end of the file or a read error; only the first
            // counts as success.
            result = !std::ferror(file);
            break;
        }
        if (m_bCanceled) {
            result = false;
            break;
        }
        platform::peekAndPump();
        if (m_bCanceled || !PrintRawData(printer, {block.data(), count}, errors)) {
            result = false;
            break;
        }
        done += count;
        if (m_fileSize != 0)
            m_shell.reportProgress(done, m_fileSize);
    }
    m_shell.endProgress();
    if (!result)
        AbortRawPrt(printer); // nothing when the failed write has closed it already
    return result;
}

// Prints at once, past the queue: no busy mark, no notice, and the file is not deleted here.
bool CPrtSpool::PrintBinFile(const std::filesystem::path &file, const std::string &printer)
{
    CPrtJob job;
    job.m_strPrinter = printer;
    job.m_strFile = file;
    return PrintWithWinPrt(job, {});
}

bool CPrtSpool::PrintWithWinPrt(const CPrtJob &job, PageGrid grid)
{
    // The number is taken before the renderer is looked for, so a job that fails for want of one
    // uses it up too.
    const std::string docName = NextDocName();
    if (!m_renderer) {
        m_shell.showError("Printing through the Windows printer renderer is not available in this version yet.");
        return false;
    }
    m_bCanceled = false;
    return m_renderer->Render(job, grid, docName, m_bCanceled);
}

// A name is listed once for each running job, and freeing removes one entry, ignoring case: "lpt1"
// frees "LPT1". A name not found removes nothing, but the notice is still sent if asked for.
void CPrtSpool::SetPrinterBusy(const std::string &name, bool busy, bool notify)
{
    if (busy) {
        m_BusyPrinters.push_back(name);
        return;
    }
    const auto it = std::find_if(m_BusyPrinters.begin(), m_BusyPrinters.end(),
                                 [&](const std::string &n) { return strcasecmp(n.c_str(), name.c_str()) == 0; });
    if (it != m_BusyPrinters.end())
        m_BusyPrinters.erase(it);
    if (notify)
        NotifyPrinted(name);
}

void CPrtSpool::NotifyPrinted(const std::string &name)
{
    m_shell.notifyPrinted(name);
    StartReadyTimer();
}

// Restarting puts the full five seconds after the latest notice. The count grows with each start,
// so two notices without a tick between them take two ticks before the timer is killed.
void CPrtSpool::StartReadyTimer()
{
    if (m_wReadyTimers != 0)
        killTimer(kReadyTimer);
    ++m_wReadyTimers;
    setTimer(kReadyTimer, kReadyNoticeTime);
}

LResult CPrtSpool::OnTimer(const Message &m)
{
    if (m.wParam != kReadyTimer)
        return 0;
    // Testing for zero first keeps a late tick from wrapping the count below zero. The idle status
    // is shown at each tick, not just the last.
    if (m_wReadyTimers != 0 && --m_wReadyTimers == 0)
        killTimer(kReadyTimer);
    m_shell.showIdleStatus();
    return 0;
}

// Returns false, with nothing changed, when the user declines. Running jobs count through their
// busy marks: one printing, two files and one hard copy waiting ask about 4. A capture with no
// jobs asks about 1.
bool CPrtSpool::CancelPendingJobs()
{
    const size_t pending = m_BusyPrinters.size() + m_PrtQueue.size() + m_HCopyQueue.size();
    if ((m_bCapturing || pending > 0) && !m_shell.confirmCancel(unsigned(std::max<size_t>(pending, 1))))
        return false;
    // Set before the queues are emptied, because the pumps below can return to code that tests it.
    // A job already printing is not in a queue and can be stopped only through this flag.
    m_bCanceled = true;
    m_bCapturing = false;
    // Each pump may run a nested spooler message, so the queues are looked at again after it.
    while (!m_HCopyQueue.empty()) {
        platform::peekAndPump();
        if (!m_HCopyQueue.empty())
            m_HCopyQueue.pop_front();
    }
    while (!m_PrtQueue.empty()) {
        platform::peekAndPump();
        if (m_PrtQueue.empty())
            break;
        // The file is deleted while its entry still holds the path. Hard copies have no such file
        // to remove here.
        DeleteTempFile(m_PrtQueue.front().m_strFile);
        m_PrtQueue.pop_front();
    }
    return true;
}

} // namespace print
