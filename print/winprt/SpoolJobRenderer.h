// The spooler's rendered jobs: a captured print file fed through a Windows printer renderer
// of its own, block by block, on the job's printer and the profile's page grid.
#pragma once

#include "print/spool/CPrtSpool.h"
#include "print/winprt/PrinterOutput.h"
#include "print/winprt/WinPrtShell.h"

namespace print::winprt {

class SpoolJobRenderer final : public JobRenderer {
public:
    SpoolJobRenderer(WinPrtShell &shell, PrinterOutput &output) : m_shell(shell), m_output(output) {}
    bool Render(const CPrtJob &job, PageGrid grid, const std::string &docName, const bool &canceled) override;

private:
    WinPrtShell &m_shell;
    PrinterOutput &m_output;
};

} // namespace print::winprt
