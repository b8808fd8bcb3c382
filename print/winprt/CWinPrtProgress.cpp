// The renderer's progress: the counters of the file being printed, and the progress box with
// one level per nested file (a file printed by a command inside a printed file), in its full
// or compact form as the user last chose it.
#include "print/winprt/CWinPrt.h"

#include "print/winprt/WinPrtText.h"
#include "support/CMsgDlg.h"
#include "support/TickSource.h"

#include <QApplication>
#include <QScreen>

namespace print::winprt {

namespace {

// Counts how much of a file has been printed and shows it in a CMsgDlg box or, when no enabled box
// exists, as a percentage in the main window's title. PrintFile calls EnterFileProgress, which
// creates the box or goes one level deeper, then ProgressInit, then ReportProgress for each step,
// and at the end LeaveFileProgress with the line that EnterFileProgress returned. ReportProgress
// also polls for cancelling and may replace the box, so a copy of m_pPrgDlg can go stale across
// it.
constexpr unsigned kFullForm = 1003, kCompactForm = 30737, kFullIcon = 1, kCompactIcon = 10002;
constexpr int kPrinterLine = kProgressPrinterLine, kFileLine = kProgressFileLine;

} // namespace

// The unit is the caller's choice: lines, bytes or page actions. With a total of 0, ReportProgress
// still polls for cancelling but shows nothing.
void CWinPrt::ProgressInit(uint64_t total)
{
    m_strTitleFormat = WinPrtText(ids::kProgressTitleFormat);
    m_progress = ProgressCounters{0, total, 0, support::TickCount()};
}

void CWinPrt::CreateProgressDialog(unsigned templateId, int level, bool fullForm)
{
    // Without the widgets' application (a renderer run without windows) there is no box.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // This must come before the constructor, so that the box starts out disabled and ShowProgress
    // uses the title instead. LeaveFileProgress puts the earlier message state back.
    if (!m_bForceProgress && !m_shell.progressSettings().enabled)
        CMsgDlg::EnableMsgs(false);
    QWidget *active = QApplication::activeWindow();
    CMsgDlg::SetDLL_Resources(true);
    const std::string title = WinPrtText(ids::kProgressTitle);
    // The box receives the addresses of two members, which must outlive it. ReportProgress polls
    // m_nProgressCancel, and the null tests after a delete count on the box clearing m_pPrgDlg, as
    // nothing here does so.
    m_pPrgDlg = new CMsgDlg(templateId, title.c_str(), nullptr, true, m_bForceProgress,
                            fullForm ? kFullIcon : kCompactIcon, &m_nProgressCancel, &m_pPrgDlg, nullptr, nullptr,
                            true, false, 0, 0);
    CMsgDlg::SetDLL_Resources(false);
    if (m_pPrgDlg->IsEnabled()) {
        if (const std::optional<QPoint> corner = m_shell.mainWindowCorner()) {
            m_pPrgDlg->move(*corner);
        } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect work = screen->availableGeometry();
            // QRect's right() is left + width - 1: on a work area of 1920 by 1040 at the origin, a
            // box of 400 by 200 goes to (1519, 839).
            m_pPrgDlg->move(work.right() - m_pPrgDlg->width(), work.bottom() - m_pPrgDlg->height());
        }
        m_pPrgDlg->raise();
        // The box informs; the window the user works in keeps the focus.
        if (active)
            active->activateWindow();
    }
    m_pPrgDlg->SetLevel(level);
    m_pPrgDlg->SetProgressCtrl(level);
    m_pPrgDlg->DispMsg(m_strPrinterName, kPrinterLine);
    if (!m_strDocName.empty())
        m_pPrgDlg->DispMsg(FormatText(WinPrtText(ids::kDocument), m_strDocName.c_str()), kFileLine);
}

// The two forms are separate templates, so switching means building a new box. Level, file line
// and the progress of levels 1 and 2 are read before the delete and put back afterwards.
void CWinPrt::ChangeProgressForm()
{
    const bool full = m_pPrgDlg->m_bMax;
    const bool compact = !full && (m_pPrgDlg->m_bMin || m_pPrgDlg->isMinimized());
    if (!full && !compact)
        return;
    const int levels = m_pPrgDlg->GetLevel();
    const int first = m_pPrgDlg->GetLevelProgress(1), second = m_pPrgDlg->GetLevelProgress(2);
    std::string line;
    m_pPrgDlg->GetMsg(line, kFileLine);
    delete m_pPrgDlg;
    WinPrtShell::ProgressSettings settings = m_shell.progressSettings();
    settings.compact = compact;
    m_shell.setProgressSettings(settings);
    CreateProgressDialog(compact ? kCompactForm : kFullForm, levels, full);
    if (!m_pPrgDlg)
        return;
    m_pPrgDlg->DispMsg(line, kFileLine);
    m_pPrgDlg->SetLevelProgress(first, 1);
    m_pPrgDlg->SetLevelProgress(second, 2);
}

void CWinPrt::ReportProgress(uint64_t n, bool incremental, bool complete)
{
    // The request is moved to m_bUserCancel, which stays set until the next PrintFile clears it.
    if (m_nProgressCancel) {
        m_nProgressCancel = 0;
        m_bUserCancel = true;
    }
    if (m_pPrgDlg)
        ChangeProgressForm();
    if (m_progress.total == 0)
        return;
    const uint64_t done = AdvanceProgress(m_progress, n, incremental, complete);
    const int percent = ProgressPercent(done, m_progress.total);
    // Draws on a first step (done goes from 0 to n), on an absolute report, or when the percentage
    // changes; going from 500 to 501 of 100000 draws nothing while the percentage stays the same.
    const bool show = !incremental || n >= done || percent != m_progress.lastPercent;
    m_progress.done = done;
    if (show) {
        m_progress.lastPercent = percent;
        ShowProgress();
    }
}

void CWinPrt::ShowProgress()
{
    if (m_pPrgDlg && m_pPrgDlg->IsEnabled()) {
        m_pPrgDlg->ReportProgress(m_progress.done, m_progress.total);
        m_pPrgDlg->Time2Go(m_progress.start, m_progress.total, m_progress.done, false);
    } else if (!m_strTitleFormat.empty() && m_progress.total) {
        // Without a box to show it in, the main window's title tells how far the job is.
        m_shell.showProgressTitle(FormatText(m_strTitleFormat, unsigned(m_progress.lastPercent)));
        m_bTitleShown = true;
    }
}

std::string CWinPrt::EnterFileProgress(const std::filesystem::path &path, bool recordMode, unsigned first,
                                       unsigned count)
{
    if (m_pPrgDlg) {
        m_pPrgDlg->IncrLevel(1);
        m_pPrgDlg->SetProgressCtrl(m_pPrgDlg->GetLevel());
    } else {
        // Saved before CreateProgressDialog, which may switch messages off.
        m_bMsgsWereEnabled = CMsgDlg::AreMsgsEnabled();
        const bool compact = m_shell.progressSettings().compact;
        CreateProgressDialog(compact ? kCompactForm : kFullForm, 1, !compact);
    }
    if (!m_pPrgDlg)
        return {};
    m_pPrgDlg->DispMsg(m_strPrinterName, kPrinterLine);
    std::string saved;
    m_pPrgDlg->GetMsg(saved, kFileLine);
    if (m_pPrgDlg->GetLevel() > 1) {
        const std::string what = count ? FormatText(WinPrtText(recordMode ? ids::kFileRecordCount : ids::kFileLines), count)
                                       : WinPrtText(recordMode ? ids::kFileRecords : ids::kFile);
        // A first line of 0 or 1 both show as 1, just as PrintTextFile skips no lines for either.
        m_pPrgDlg->DispMsg(what + " " + path.filename().string() + " " +
                               FormatText(WinPrtText(ids::kFromLine), std::max(first, 1u)),
                           kFileLine);
    } else if (!m_strDocName.empty()) {
        m_pPrgDlg->DispMsg(FormatText(WinPrtText(ids::kDocument), m_strDocName.c_str()), kFileLine);
    }
    return saved;
}

void CWinPrt::LeaveFileProgress(const std::string &line)
{
    if (!m_pPrgDlg)
        return;
    m_pPrgDlg->SetPage(unsigned(m_nPageCount));
    m_pPrgDlg->DispMsg(line, kFileLine);
    if (m_pPrgDlg->GetLevel() > 1) {
        m_pPrgDlg->IncrLevel(-1);
        m_pPrgDlg->SetProgressCtrl(m_pPrgDlg->GetLevel());
        return;
    }
    delete m_pPrgDlg;
    WinPrtShell::ProgressSettings settings = m_shell.progressSettings();
    // Read before EnableMsgs below restores the older state; the other way round, that state would
    // be stored as the user's setting.
    settings.enabled = CMsgDlg::AreMsgsEnabled();
    m_shell.setProgressSettings(settings);
    CMsgDlg::EnableMsgs(m_bMsgsWereEnabled);
    if (m_bTitleShown)
        m_shell.showProgressTitle(std::nullopt);
    m_bTitleShown = false;
}

} // namespace print::winprt
