// The spooler's rendered jobs; see SpoolJobRenderer.h.
#include "print/winprt/SpoolJobRenderer.h"

#include "print/winprt/CWinPrt.h"

#include <array>
#include <cstdio>
#include <memory>
#include <system_error>

namespace print::winprt {

bool SpoolJobRenderer::Render(const CPrtJob &job, const std::string &docName, const bool &canceled)
{
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(job.m_strFile, ec);
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(job.m_strFile.c_str(), "rb"), &std::fclose);
    if (ec || !file)
        return false;
    CWinPrt prt(m_shell, m_output);
    prt.SetSpoolerCancel(&canceled);
    // The spooler's own record: the page grid of a job, white second colour.
    const PrinterConfig config{job.m_strPrinter, 80, 58, 0, 15};
    if (!prt.StartPrtJob(&config, docName, 0, true))
        return false;
    prt.SetJobBytesLeft(size);
    std::array<uint8_t, CPrtSpool::kBlockSize> block;
    bool fed = true;
    for (;;) {
        const size_t count = std::fread(block.data(), 1, block.size(), file.get());
        if (count == 0) {
            fed = !std::ferror(file.get());
            break;
        }
        if (prt.IsAborted()) {
            fed = false;
            break;
        }
        prt.PrintData(std::span(block.data(), count), true);
    }
    fed = fed && !prt.IsAborted();
    return prt.StopPrtJob(fed) && fed;
}

} // namespace print::winprt
