// Print capture; see CQWSPrt.h.
#include "print/spool/CQWSPrt.h"

#include "print/spool/CaptureFiles.h"
#include "print/spool/PrtSetupFile.h"

#include <stdexcept>

namespace print {

CQWSPrt::CQWSPrt(PrintShell &shell, CPrtSpool &spool) : m_shell(shell), m_spool(spool) {}

CQWSPrt::~CQWSPrt()
{
    if (!m_pFile)
        return;
    std::fclose(m_pFile);
    DeleteTempFile(m_strFileName);
    m_spool.SetCapturing(false);
}

bool CQWSPrt::StartPrintJob(bool, bool quiet)
{
    if (m_pFile)
        return true; // the running capture simply continues
    if (!OpenCaptureFile())
        return false;
    if (quiet)
        return true;
    ShowPrintingStatus();
    if (const auto profile = m_shell.currentProfile())
        m_bSetupDue = !profile->winOnly;
    return true;
}

void CQWSPrt::WriteData(std::span<const uint8_t> data)
{
    if (data.empty())
        return;
    if (!m_pFile)
        OpenCaptureFile(); // data without a start begins a job of its own, counted from 1
    if (m_bSetupDue) {
        m_bSetupDue = false;
        WritePrinterSetup();
    }
    const bool tracing = m_shell.tracing();
    if (tracing)
        m_shell.trace("----- Prt - len=" + std::to_string(data.size()) + " caracteres (IN)");
    if (m_bHeldFF) {
        m_bHeldFF = false;
        m_bLastFF = false;
        WriteRaw({&kFormFeed, 1});
    }
    for (const uint8_t byte : data) {
        m_bLastFF = byte == kFormFeed;
        if (m_bLastFF)
            m_shell.showPrintStatus(++m_nPages);
    }
    // The old print path's driver added a page of its own after the job, so its last form
    // feed waits for more data; the hand-over writes it after all.
    if (!m_spool.UseRawSpooler() && !m_shell.binaryPrtDriver() && m_bLastFF) {
        m_bHeldFF = true;
        data = data.first(data.size() - 1);
    }
    WriteRaw(data);
    if (tracing)
        m_shell.trace("----- Prt (OUT) ---------------");
}

void CQWSPrt::EndPrintJob(bool fromHost)
{
    if (m_shell.hasStatusBox())
        m_shell.closeStatusBox();
    if (fromHost && m_shell.ignorePrtJobEnd())
        return;
    if (!m_pFile)
        return;
    if (fromHost && !m_bLastFF)
        return; // a host's end closes the job only on a page boundary
    HandOverJob();
}

bool CQWSPrt::OpenCaptureFile()
{
    if (m_pFile)
        return true;
    try {
        m_strFileName = MakeCaptureFile();
    } catch (const std::runtime_error &) {
        m_strFileName.clear();
        return false;
    }
    m_pFile = std::fopen(m_strFileName.c_str(), "wb");
    if (!m_pFile) {
        DeleteTempFile(m_strFileName);
        m_strFileName.clear();
        return false;
    }
    // Every job counts its own pages, a quiet one too.
    m_nPages = 1;
    m_bLastFF = false;
    m_bHeldFF = false;
    m_spool.SetCapturing(true);
    return true;
}

void CQWSPrt::HandOverJob()
{
    if (!m_pFile || m_strFileName.empty())
        return;
    if (m_bHeldFF) {
        m_bHeldFF = false;
        WriteRaw({&kFormFeed, 1});
    }
    std::fclose(m_pFile);
    m_pFile = nullptr;
    m_spool.AddPrtJob(m_strFileName, m_shell.currentPrinterName(), m_nPages);
    m_spool.SetCapturing(false);
    m_strFileName.clear();
    m_bLastFF = false;
}

void CQWSPrt::ShowPrintingStatus()
{
    if (m_shell.hasStatusBox()) {
        m_shell.showPrintStatus(m_nPages);
        return;
    }
    m_shell.openStatusBox();
    m_nPages = 1;
    if (m_shell.hasStatusBox())
        m_shell.showPrintStatus(m_nPages);
}

void CQWSPrt::WriteRaw(std::span<const uint8_t> data)
{
    if (!OpenCaptureFile() || data.empty())
        return;
    // A write error is dropped: the job keeps what was written.
    std::fwrite(data.data(), 1, data.size(), m_pFile);
}

void CQWSPrt::WritePrinterSetup()
{
    const auto profile = m_shell.currentProfile();
    if (!profile || profile->winOnly)
        return;
    const auto setup = ReadPrinterSetup(m_shell.setupFileFolders(), profile->prtClass);
    WriteData(setup);
}

} // namespace print
