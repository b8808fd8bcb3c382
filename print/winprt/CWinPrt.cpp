// The renderer's job control: configuration, the document and its pages, orientation, the
// abort check and errors.
#include "print/winprt/CWinPrt.h"

#include "print/winprt/WinPrtText.h"
#include "support/CMsgDlg.h"
#include "support/LibraryBoxes.h"
#include "terminal/TerminalColors.h"

#include <cstdio>

namespace print::winprt {

namespace {

constexpr int SP_ERROR = -1, SP_APPABORT = -2, SP_USERABORT = -3, SP_OUTOFDISK = -4, SP_OUTOFMEMORY = -5;

} // namespace

CWinPrt::CWinPrt(WinPrtShell &shell, PrinterOutput &output)
    : m_shell(shell), m_dc(output), m_mapper(this, true, true, false)
{
    RegisterWinPrtStrings();
    SetConfig(nullptr, false);
}

CWinPrt::~CWinPrt()
{
    delete m_pPrgDlg;
    // The mapper lets go of its resources while the device context it drew on still exists, so
    // Release comes last.
    m_mapper.FreeResources();
    m_dc.Release();
}

void CWinPrt::SetConfig(const PrinterConfig *config, bool interactive)
{
    const PrinterConfig defaults;
    const PrinterConfig &c = config ? *config : defaults;
    m_strPrinterName = c.printerName.substr(0, PrinterConfig::kNameSize - 1);
    m_columns = c.columns;
    m_lines = c.lines;
    m_spare = c.spare;
    m_colour = c.colour;
    m_bInteractive = interactive;
    // A running document only has its font rebuilt for the new grid of columns and lines; an idle
    // object starts again from attribute word 0.
    if (IsPrinting())
        m_mapper.SetAttrFont(m_wCurrAttr, DC(), m_columns, m_lines, 0);
    else
        m_wCurrAttr = 0;
    m_bPageOpen = false;
}

bool CWinPrt::StartPrtJob(const PrinterConfig *config, const std::string &docName, int unused, bool interactive)
{
    m_shell.setWaitCursor(true);
    const bool started = _StartPrtJob(config, docName, unused, interactive);
    m_shell.setWaitCursor(false);
    return started;
}

bool CWinPrt::StopPrtJob(bool ok)
{
    m_shell.setWaitCursor(true);
    const bool stopped = _StopPrtJob(ok);
    m_shell.setWaitCursor(false);
    return stopped;
}

bool CWinPrt::_StartPrtJob(const PrinterConfig *config, const std::string &docName, int, bool interactive)
{
    // Checked before the configuration changes, which would close the running document's page.
    if (IsPrinting()) {
        showError("_StartPrtJob attampted when already printing...", SP_ERROR, msgbox::kOk);
        return false;
    }
    SetConfig(config, interactive);
    const std::optional<bool> landscape = m_shell.selectionLandscape();
    if (!landscape) {
        showError("GetDevMode()", SP_ERROR, msgbox::kOk);
        return false;
    }
    m_bLandscape = *landscape;
    if (!m_dc.Create(m_strPrinterName, m_bLandscape)) {
        showError("CreateDC() - " + m_dc.lastError(), SP_ERROR, msgbox::kOk);
        return false;
    }
    m_strDocName = docName;
    const int started = m_dc.StartDoc(docName);
    if (started <= 0) {
        showError("StartDoc() - " + m_dc.lastError(), started, msgbox::kOk);
        return false;
    }
    // A new document: nothing of an earlier one on this object carries over.
    m_nPageCount = 0;
    m_nOutput = 0;
    // _StopPrtJob reads this code to decide whether a failed job still prints, so a kCommandFailed
    // left from an earlier document would change how this one ends.
    m_nLastError = 0;
    m_bAbort = m_bUserCancel = m_bCancelConfirmed = false;
    m_bStartPageOnData = m_bSwallowLineFeed = m_bAdvancedByLineFeed = false;
    m_stream.Reset();
    // The answer is dropped because the lines below set the mapper up afresh for this device;
    // without this call the first StartPage could find the change and measure again.
    m_dc.TakeGeometryChange();
    m_mapper.FreeResources();
    m_mapper.SetClipRect(0, 0, 0, 0, DC());
    m_mapper.SetPageMode(m_bLandscape ? 1 : 0, DC());
    m_mapper.SetTextColor(terminal::RGB(0, 0, 0));
    m_mapper.SetBkColor(terminal::RGB(255, 255, 255));
    m_mapper.SetAttrFont(m_wCurrAttr, DC(), m_columns, m_lines, 0);
    return true;
}

bool CWinPrt::_StopPrtJob(bool ok)
{
    if (!m_dc.IsAttached())
        return false;
    // A failed command lets the partial output print; a stopped or cancelled job never does.
    const bool stopped = m_bAbort || m_bUserCancel || SpoolerCanceled();
    // Failed feeding with last error kCommandFailed and m_nOutput 12 prints, unless the job was
    // cancelled. With m_nOutput 0 even a successful job is aborted, so a job that drew nothing
    // gives no document.
    const bool print = (ok || m_nLastError == kCommandFailed) && !stopped && m_nOutput > 0;
    if (print) {
        // The last page has to be closed before the document ends. If that fails, the function
        // returns with the document not ended.
        if (!EndPage())
            return false;
        const int ended = m_dc.EndDoc();
        if (ended < 0) {
            showError("EndDoc() - " + m_dc.lastError(), ended, msgbox::kOk);
            m_mapper.FreeResources();
            return false;
        }
    } else {
        m_bPageOpen = false;
        m_dc.AbortDoc();
    }
    m_mapper.FreeResources();
    return true;
}

void CWinPrt::MeasureAgainIfChanged()
{
    if (!m_dc.TakeGeometryChange())
        return;
    // The mapper measures the page once per device: a turned page is a new one.
    m_mapper.FreeResources();
    m_mapper.SetDC(DC());
    m_mapper.SetPageMode(m_bLandscape ? 1 : 0, DC());
}

bool CWinPrt::StartPage()
{
    if (m_bPageOpen)
        EndPage();
    m_bAdvancedByLineFeed = false;
    if (!IsPrinting()) {
        showError("StartPage attempted when already stopped...", SP_ERROR, msgbox::kOk);
        return false;
    }
    const int started = m_dc.StartPage();
    if (started <= 0) {
        showError("StartPage() - " + m_dc.lastError(), started, msgbox::kOk);
        return false;
    }
    MeasureAgainIfChanged();
    ++m_nPageCount;
    // Set before the page actions are played: replayed text that reaches Down or DoCR would
    // otherwise find no open page and call StartPage again, without end.
    m_bPageOpen = true;
    m_nCurrCol = m_nCurrRow = 0;
    m_mapper.SetCellPos(0, 0, false, true);
    m_mapper.AdvancePrintRect(1, DC());
    PlayPageActions(m_nPageCount);
    return true;
}

bool CWinPrt::EndPage()
{
    if (!m_bPageOpen)
        return true;
    // Cleared before the steps that can fail, so a page whose end failed is not ended twice; the
    // next EndPage finds nothing open and returns true.
    m_bPageOpen = false;
    m_mapper.FlushPage();
    if (!IsPrinting()) {
        showError("StopPrtJob attempted when already stopped...", SP_ERROR, msgbox::kOk);
        return false;
    }
    const int ended = m_dc.EndPage();
    if (ended < 0) {
        showError("EndPage() - " + m_dc.lastError(), ended, msgbox::kOk);
        return false;
    }
    return true;
}

bool CWinPrt::NewPage(bool eject)
{
    // A header or footer cannot end its own page: the page change is left out of the replay.
    if (m_bReplaying)
        return true;
    if (eject) {
        // A form feed on an empty page still gives a page, unless a line feed just ended one.
        if (!m_bPageOpen && !m_bAdvancedByLineFeed)
            StartPage();
        // One form feed uses the flag up. After a line feed that ran off the bottom, the first
        // form feed adds no page and a second one gives an empty page.
        m_bAdvancedByLineFeed = false;
    }
    return m_bPageOpen ? EndPage() : true;
}

bool CWinPrt::Down()
{
    // DoCR sets this flag when its carriage return flushed a print table; the next line feed is
    // then used up here without moving down.
    if (m_bSwallowLineFeed) {
        m_bSwallowLineFeed = false;
        return true;
    }
    if (!m_bPageOpen && !StartPage())
        return false;
    // NextRow tells whether there was still room for a row. In a replay the bottom of the area is
    // accepted as it is, because the page cannot change there.
    if (m_mapper.NextRow(m_nCurrCol, m_nCurrRow) || m_bReplaying)
        return true;
    const bool ended = NewPage(false);
    // NewPage(false) leaves this flag alone, so it can be set here for a form feed that follows.
    // If wrapped text opens the next page at once, StartPage clears it again.
    m_bAdvancedByLineFeed = true;
    // Only text wrapped past the bottom waits for the next page; otherwise that page starts
    // with the next output, so a form feed that follows makes no empty page.
    if (!m_mapper.GetTextFormatter()->wrappedText().empty())
        StartPage();
    // The mapper may have moved to another row or page, so column and row are read back from it
    // instead of being counted here.
    m_mapper.GetTextPos(m_nCurrCol, m_nCurrRow);
    return ended;
}

bool CWinPrt::DoCR()
{
    if (!m_bPageOpen && !StartPage())
        return false;
    // When a table was flushed, the column and the mapper's position are left as the flush put
    // them, and Down skips the following line feed.
    if (const int flushed = m_mapper.FlushPrintTable()) {
        m_bSwallowLineFeed = true;
        return flushed != 0;
    }
    m_nCurrCol = 0;
    m_mapper.CarriageReturn();
    return true;
}

bool CWinPrt::EjectPage()
{
    if (m_bReplaying)
        return true;
    const bool ended = NewPage(true);
    m_bStartPageOnData = true;
    return ended;
}

bool CWinPrt::ChangeOrientation(bool landscape)
{
    // An open page is ended even if the orientation stays the same, so a command that asks for the
    // current orientation still causes a page break.
    if (!NewPage(false))
        return false;
    if (landscape == m_bLandscape)
        return true;
    if (!m_dc.ResetOrientation(landscape))
        return false;
    // Must be set before measuring, because MeasureAgainIfChanged passes m_bLandscape to the
    // mapper as its page mode.
    m_bLandscape = landscape;
    MeasureAgainIfChanged();
    return true;
}

bool CWinPrt::IsAborted()
{
    // A confirmed cancel is asked about only once, although this check runs before every byte. A
    // No clears m_bUserCancel, and a later Cancel brings the question up again.
    if (m_bUserCancel && !m_bCancelConfirmed) {
        const std::string question =
            FormatText(WinPrtText(ids::kCancelQuestion), m_strDocName.c_str(), m_strPrinterName.c_str());
        if (m_shell.messageBox(question, msgbox::kYesNo | msgbox::kIconQuestion | msgbox::kDefButton2) ==
            msgbox::kIdYes) {
            m_bCancelConfirmed = true;
        } else {
            m_bUserCancel = false;
            // The box disabled its Cancel when it was pressed: the job goes on, so the user
            // must be able to cancel it again.
            if (m_pPrgDlg) {
                m_pPrgDlg->ResetCancelFlag();
                m_pPrgDlg->SetCancelFlag(&m_nProgressCancel);
            }
        }
    }
    // Taken before the messages are pumped: a Cancel pressed during peekAndPump is seen by the
    // next call, which asks the question first.
    const bool aborted = SpoolerCanceled() || m_bUserCancel || m_bAbort;
    m_shell.peekAndPump();
    return aborted;
}

int CWinPrt::showError(const std::string &detail, int code, unsigned type)
{
    std::string text;
    switch (code) {
    case SP_ERROR:
        text = WinPrtText(ids::kSpError) + "\n" + detail;
        break;
    case SP_APPABORT:
        text = WinPrtText(ids::kSpAppAbort) + "\n" + detail;
        break;
    case SP_USERABORT:
        text = WinPrtText(ids::kSpUserAbort) + "\n" + detail;
        break;
    case SP_OUTOFDISK:
        text = WinPrtText(ids::kSpOutOfDisk) + "\n" + detail;
        break;
    case SP_OUTOFMEMORY:
        text = WinPrtText(ids::kSpOutOfMemory) + "\n" + detail;
        break;
    case kCommandFailed:
        text = WinPrtText(ids::kCommandFailed) + detail + WinPrtText(ids::kStopJobQuestion);
        break;
    // Also reached by a StartDoc or StartPage result of 0, which has no text of its own. The code
    // is passed twice, signed and unsigned: -7 becomes 4294967289.
    default:
        text = FormatText(WinPrtText(ids::kOtherError), code, unsigned(code), detail.c_str());
        break;
    }
    // Only the latest code is kept, so another error after a failed command replaces
    // kCommandFailed, and _StopPrtJob then no longer prints the partial output on that ground.
    m_nLastError = code;
    m_shell.trace("CWinPrt error: " + text, false);
    // Without a user to ask, nothing is shown and the answer is No, which a caller must be ready
    // to take as the reply to its question.
    return m_bInteractive ? m_shell.messageBox(text, type) : msgbox::kIdNo;
}

// ---- The formatter's notifications.

void CWinPrt::OnFormatterNextRow()
{
    // The column goes to 0 first because Down hands it to NextRow. DoCR is not used here, so a
    // wrapped line neither flushes a print table nor makes Down skip a line feed.
    m_nCurrCol = 0;
    m_mapper.CarriageReturn();
    Down();
}

void CWinPrt::OnFormatterEndRect() { OnFormatterNextRow(); }

void CWinPrt::OnFormatterText(std::string_view text)
{
    // Text coming back from the formatter is printed without the scan, so bytes in it that look
    // like an escape-data block do not run as a command.
    PrintData(std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()), false);
}

} // namespace print::winprt
