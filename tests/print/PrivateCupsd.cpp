/*
 * Starts a throwaway cupsd in a temporary folder and drives it with the CUPS command-line tools.
 * The constructor works in a fixed order: folder and port, configuration and backend script, the
 * process, a poll until it answers, and last the raw queue; ready() is true only when that queue
 * was made. The tools and libcups find the scheduler through CUPS_SERVER and cupsSetServer, which
 * are state of the whole process, so two live objects would contend for them. The other methods
 * run one command after another and judge by exit status or printed text.
 */
#include "PrivateCupsd.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace printtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Binding to port 0 lets the kernel pick an unused loopback port, which getsockname then reads
// back. The result is 0 when either call fails, and the constructor gives up on that value.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// The stream is a temporary that closes at the end of its statement, so the text is written out
// before the mode is set. A file that could not be created makes fs::permissions throw.
void write(const fs::path &path, const std::string &text, fs::perms mode = fs::perms(0600))
{
    std::ofstream(path) << text;
    fs::permissions(path, mode);
}

// mkdtemp replaces the six X's in place, so the pattern must be a writable string; it also creates
// the folder, open to its owner only. An unset or empty XDG_RUNTIME_DIR falls back to /tmp, and a
// failure gives an empty path.
fs::path makeFolder()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string pattern = std::string(runtime && *runtime ? runtime : "/tmp") + "/cupsd-XXXXXX";
    return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

} // namespace

PrivateCupsd::PrivateCupsd() : m_dir(makeFolder()), m_port(freePort())
{
    // Leaving here keeps ready() false with no process started; the destructor copes with both the
    // null process and the empty folder.
    if (m_dir.empty() || m_port == 0)
        return;
    for (const char *sub : {"conf", "cache", "state", "spool", "tmp", "log", "bin/backend", "out"})
        fs::create_directories(m_dir / sub);
    // ServerBin below points at this bin folder, so cupsd looks there for its helper programs too;
    // the installed ones are linked in beside the test's own backend.
    for (const char *sub : {"daemon", "notifier"})
        fs::create_symlink(fs::path("/usr/lib/cups") / sub, m_dir / "bin" / sub);
    m_output = m_dir / "out" / "job.prn";
    // The scheduler runs no filter on a raw queue and, on a file device, then writes nothing;
    // this backend copies the job to the file its URI names. Mode 0700: CUPS runs it as the
    // scheduler's own user.
    write(m_dir / "bin/backend/testfile",
          "#!/bin/sh\n"
          "[ $# -eq 0 ] && exit 0\n"
          "out=${DEVICE_URI#testfile:}\n"
          "if [ $# -ge 6 ]; then cat \"$6\" > \"$out\"; else cat > \"$out\"; fi\n",
          fs::perms(0700));
    // LogLevel info: the error log says when each job was queued and how it ended.
    write(m_dir / "conf/cupsd.conf",
          "Listen 127.0.0.1:" + std::to_string(m_port) + "\n"
          "Browsing No\nWebInterface No\nLogLevel info\nPreserveJobHistory Yes\n"
          "DefaultPolicy open\n"
          "<Location />\nOrder allow,deny\nAllow 127.0.0.1\n</Location>\n"
          "<Policy open>\nJobPrivateAccess all\nJobPrivateValues none\n"
          "SubscriptionPrivateAccess all\nSubscriptionPrivateValues none\n"
          "<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n");
    // Each folder cupsd writes to lies under m_dir, so it needs no rights on the system's CUPS
    // folders and goes away with the tree. Only DataDir stays with the installed CUPS.
    write(m_dir / "conf/cups-files.conf",
          "FileDevice Yes\n"
          "ServerRoot " + (m_dir / "conf").string() + "\n"
          "CacheDir " + (m_dir / "cache").string() + "\n"
          "StateDir " + (m_dir / "state").string() + "\n"
          "RequestRoot " + (m_dir / "spool").string() + "\n"
          "TempDir " + (m_dir / "tmp").string() + "\n"
          "ServerBin " + (m_dir / "bin").string() + "\n"
          "DataDir /usr/share/cups\n"
          "ErrorLog " + (m_dir / "log/error_log").string() + "\n"
          "AccessLog " + (m_dir / "log/access_log").string() + "\n"
          "PageLog " + (m_dir / "log/page_log").string() + "\n"
          "Printcap " + (m_dir / "conf/printcap").string() + "\n");

    const std::string conf = (m_dir / "conf/cupsd.conf").string();
    const std::string files = (m_dir / "conf/cups-files.conf").string();
    // An ordinary user's PATH may lack the administrator's folder.
    const std::string cupsd = fs::exists("/usr/sbin/cupsd") ? "/usr/sbin/cupsd" : "cupsd";
    // With -f the daemon does not detach, so the child held here is the scheduler itself and
    // SIGTERM reaches it. The options -c and -s replace both system configuration files.
    m_cupsd = std::make_unique<orvextest::TestProcess>(std::vector<std::string>{cupsd, "-f", "-c", conf, "-s", files},
                                                       orvextest::TestProcess::Output::Discarded, SIGTERM);
    ::setenv("CUPS_SERVER", server().c_str(), 1);
    // libcups keeps the server it found first; the cases of one process each have their own.
    cupsSetServer(server().c_str());
    bool running = false;
    // Up to 200 tries with 10 ms between them, so about 2 s plus the time lpstat takes. A stopped
    // scheduler is reported as "is not running", which does not contain the text searched for.
    for (int i = 0; i < 200 && !running; ++i) {
        running = run("lpstat -r 2>/dev/null").find("is running") != std::string::npos;
        if (!running)
            std::this_thread::sleep_for(10ms);
    }
    // Starting from -1 makes a skipped lpadmin count as a failure. The -E stands after -p, where
    // it enables the queue and lets it accept jobs; before -p it would ask for encryption.
    int status = -1;
    if (running)
        run(std::string("lpadmin -p ") + kQueue + " -v testfile:" + m_output.string() + " -E -m raw 2>&1", &status);
    m_ready = running && status == 0;
}

PrivateCupsd::~PrivateCupsd()
{
    // The daemon has to be gone before its folder is deleted, or it could still write files there.
    m_cupsd.reset();
    ::unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    // The error_code form of remove_all reports failure without a filesystem exception, which must
    // not leave a destructor.
    std::error_code ec;
    if (!m_dir.empty())
        fs::remove_all(m_dir, ec);
}

// The name goes unquoted into the shell command and into file names, so it must be a plain word.
// For "a4" with a PPD, the description is written to a4.ppd and jobs land in out/a4.prn.
bool PrivateCupsd::addQueue(const std::string &name, const std::string &ppd) const
{
    std::string command = "lpadmin -p " + name + " -v testfile:" + (m_dir / "out" / (name + ".prn")).string() + " -E";
    if (ppd.empty()) {
        command += " -m raw";
    } else {
        const fs::path file = m_dir / (name + ".ppd");
        write(file, ppd);
        command += " -P " + file.string();
    }
    int status = -1;
    run(command + " 2>&1", &status);
    return status == 0;
}

// The queue must exist already, since lpadmin fails for an unknown destination.
bool PrivateCupsd::setDefault(const std::string &name) const
{
    int status = -1;
    run("lpadmin -d " + name + " 2>&1", &status);
    return status == 0;
}

// The printable area 10 10 585 832 on a 595 by 842 page leaves 10 points on each side: 595 - 585
// and 842 - 832. In the cupsFilter2 line the "-" names no filter program, so PDF is passed on
// unconverted.
std::string PrivateCupsd::PdfPrinterPpd()
{
    return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n*PCFileName: \"PDFTEST.PPD\"\n*Manufacturer: \"Test\"\n"
           "*Product: \"(PDF Test)\"\n*ModelName: \"PDF Test\"\n*ShortNickName: \"PDF Test\"\n"
           "*NickName: \"PDF Test\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
           "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n*TTRasterizer: Type42\n"
           "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 -\"\n"
           "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n"
           "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
           "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: A4\n"
           "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
           "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"10 10 585 832\"\n"
           "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n";
}

// lpstat -o lists only unfinished jobs, so empty output means the queue has drained. It watches
// kQueue alone, not queues made by addQueue, and gives up after 500 pauses of 10 ms, about 5 s
// plus the commands' own time.
bool PrivateCupsd::waitIdle() const
{
    for (int i = 0; i < 500; ++i) {
        if (run(std::string("lpstat -o ") + kQueue + " 2>/dev/null").empty())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// The argument goes into the request as the IPP which-jobs keyword, such as "completed" or
// "not-completed".
std::string PrivateCupsd::jobs(const std::string &whichJobs) const
{
    // Get-Jobs answers for a job that just completed only what the scheduler still holds of
    // it in memory, its name not always among it; Get-Job-Attributes reads the job back. So
    // the list gives the ids, and each job is asked for itself.
    const std::string header = "{ GROUP operation-attributes-tag\n"
                               "ATTR charset attributes-charset utf-8\n"
                               "ATTR naturalLanguage attributes-natural-language en\n"
                               "ATTR uri printer-uri $uri\n";
    const fs::path list = m_dir / "get-jobs.test", job = m_dir / "get-job.test";
    write(list, header + "OPERATION Get-Jobs\nATTR keyword which-jobs " + whichJobs + "\n"
                "ATTR keyword requested-attributes job-id\nDISPLAY job-id }\n");
    // $job_id is filled in by the -d option on each ipptool call, so one request file serves every
    // id.
    write(job, header + "OPERATION Get-Job-Attributes\nATTR integer job-id $job_id\n"
               "ATTR keyword requested-attributes job-name,document-format,job-state\n"
               "DISPLAY job-name\nDISPLAY document-format\nDISPLAY job-state }\n");
    const std::string uri = "ipp://" + server() + "/printers/" + kQueue;
    std::istringstream ids(run("ipptool -c " + uri + " " + list.string() + " 2>/dev/null"));
    std::string id, answers;
    // The CSV output starts with a heading line, so only lines made up entirely of digits are
    // taken as ids: from "job-id" and "7", just 7 is asked for.
    while (std::getline(ids, id))
        if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos)
            answers += run("ipptool -t -d job_id=" + id + " " + uri + " " + job.string() + " 2>&1");
    return answers;
}

} // namespace printtest
