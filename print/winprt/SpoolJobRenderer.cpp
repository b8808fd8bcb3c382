// The spooler's rendered jobs; see SpoolJobRenderer.h.
#include "print/winprt/SpoolJobRenderer.h"

#include "print/winprt/CWinPrt.h"

#include <system_error>

namespace print::winprt {

bool SpoolJobRenderer::Render(const CPrtJob &job, PageGrid grid, const std::string &docName, const bool &canceled)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(job.m_strFile, ec))
        return false;
    CWinPrt prt(m_shell, m_output);
    prt.SetSpoolerCancel(&canceled);
    // The spooler's own record: the job's page grid, white second colour.
    const PrinterConfig config{job.m_strPrinter, grid.columns, grid.lines, 0, 15};
    if (!prt.StartPrtJob(&config, docName, 0, true))
        return false;
    // The spooler's job file: binary, all of it, scanned for escape data.
    const bool fed = prt.PrintFile(job.m_strFile, false, 0, 0, 0, false, ',');
    return prt.StopPrtJob(fed) && fed;
}

} // namespace print::winprt
