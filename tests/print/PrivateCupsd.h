// A private CUPS scheduler for the print tests: cupsd in the foreground with its own
// configuration, listening on 127.0.0.1 only, browsing off, and one raw queue whose device
// writes each job to a file. CUPS_SERVER points at it while it runs; it stops with the test
// object, and with the test process however that ends.
#pragma once

#include "tests/common/testprocess.h"

#include <filesystem>
#include <memory>
#include <string>

namespace printtest {

using orvextest::run;

class PrivateCupsd {
public:
    static constexpr const char *kQueue = "orvex_raw";

    PrivateCupsd();
    ~PrivateCupsd();
    PrivateCupsd(const PrivateCupsd &) = delete;
    PrivateCupsd &operator=(const PrivateCupsd &) = delete;

    bool ready() const { return m_ready; }
    // Where the queue's device writes the last job.
    const std::filesystem::path &outputFile() const { return m_output; }
    const std::filesystem::path &folder() const { return m_dir; }
    std::string server() const { return "127.0.0.1:" + std::to_string(m_port); }
    // One more queue writing each job to out/<name>.prn, with the PPD's page and printable area
    // when one is given; false when the scheduler refuses it.
    bool addQueue(const std::string &name, const std::string &ppd = {}) const;
    bool setDefault(const std::string &name) const;
    // A PPD of an A4 printer that takes PDF and cannot print within 10 points (3.53 mm) of
    // the paper's edges.
    static std::string PdfPrinterPpd();
    // Waits until no job of the queue is pending or printing; false on time-out.
    bool waitIdle() const;
    // "job-name document-format job-state" of each job the server still keeps, one a line.
    std::string jobs(const std::string &whichJobs) const;

private:
    std::filesystem::path m_dir, m_output;
    int m_port = 0;
    std::unique_ptr<orvextest::TestProcess> m_cupsd;
    bool m_ready = false;
};

} // namespace printtest
