// Print capture: the host's print data, framed in the terminal stream by print-on and
// print-off, collected in a private temporary file behind the printer-setup string of the
// profile's printer class, with pages counted by form feeds. At the job's end the closed file,
// the current printer and the page count go to the spooler, which owns the file from then on.
#pragma once

#include "print/spool/CPrtSpool.h"
#include "print/spool/PrintShell.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>

namespace print {

class CQWSPrt {
public:
    static constexpr uint8_t kFormFeed = 12;

    CQWSPrt(PrintShell &shell, CPrtSpool &spool);
    // A capture still open is dropped with its file.
    ~CQWSPrt();
    CQWSPrt(const CQWSPrt &) = delete;
    CQWSPrt &operator=(const CQWSPrt &) = delete;

    // `fromHost`: the end or start came with a host command's block (it is not read).
    bool StartPrintJob(bool fromHost, bool quiet);
    void WriteData(std::span<const uint8_t> data);
    void EndPrintJob(bool fromHost);
    bool IsPrinting() const { return m_pFile != nullptr; }
    uint32_t Pages() const { return m_nPages; }

private:
    bool OpenCaptureFile();
    void HandOverJob();
    void ShowPrintingStatus();
    void WriteRaw(std::span<const uint8_t> data);
    void WritePrinterSetup();

    PrintShell &m_shell;
    CPrtSpool &m_spool;
    std::FILE *m_pFile = nullptr;
    std::filesystem::path m_strFileName;
    bool m_bLastFF = false;
    bool m_bHeldFF = false; // a form feed held back on the old print path, not written yet
    uint32_t m_nPages = 0;
    bool m_bSetupDue = false;
};

} // namespace print
