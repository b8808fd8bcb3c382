#include "PrivateSmbd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace transfer::test {

namespace fs = std::filesystem;

namespace {

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

uint16_t freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t n = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

bool accepts(uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = loopback(port);
    const bool ok = ::connect(s, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

std::string contents(const fs::path &file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Whether process `pid` is gone: ended, or ended and waiting to be reaped by a parent that
// is not us.
bool ended(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return true;
    const std::string stat = contents("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');
    return name == std::string::npos || stat.compare(name + 1, 3, " Z ") == 0;
}

// smbd starts its RPC helper (samba-dcerpcd, for the share list) on first demand in a session
// of its own, and the helper and its workers outlive smbd: they are ended by their process
// group, which the helper's pid file names, once smbd is gone and cannot start another.
void endRpcHelper(const fs::path &state)
{
    const pid_t helper = pid_t(std::atoi(contents(state / "pid/samba-dcerpcd.pid").c_str()));
    // A number that no longer names our helper is left alone.
    if (helper <= 1 || contents("/proc/" + std::to_string(helper) + "/cmdline").find(state.string()) == std::string::npos)
        return;
    ::kill(-helper, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ended(helper) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended(helper))
        ::kill(-helper, SIGKILL);
}

} // namespace

bool PrivateSmbd::available() { return std::system("command -v smbd >/dev/null && command -v pdbedit >/dev/null") == 0; }

void PrivateSmbd::keepClientsOnThisMachine(const fs::path &home)
{
    fs::create_directories(home / ".smb");
    std::ofstream(home / ".smb/smb.conf") << "[global]\ndisable netbios = yes\n";
    ::setenv("HOME", home.c_str(), 1);
}

PrivateSmbd::PrivateSmbd(const fs::path &shareFolder) : share(shareFolder), port(freePort())
{
    char tmpl[] = "/tmp/orvexws-smbd.XXXXXX"; // short: the server's sockets live here
    state = ::mkdtemp(tmpl);
    for (const char *d : {"lock", "state", "cache", "private", "pid", "ncalrpc", "binddns"})
        fs::create_directories(state / d);
    fs::create_directories(share);
    const fs::path conf = state / "smb.conf";
    std::ofstream(conf) << "[global]\n"
                        << "smb ports = " << port << "\ninterfaces = 127.0.0.1\nbind interfaces only = yes\n"
                        << "disable netbios = yes\nserver role = standalone server\nworkgroup = ORVEXTEST\n"
                        << "load printers = no\nprintcap name = /dev/null\ndisable spoolss = yes\n"
                        << "lock directory = " << (state / "lock").string() << "\n"
                        << "state directory = " << (state / "state").string() << "\n"
                        << "cache directory = " << (state / "cache").string() << "\n"
                        << "private dir = " << (state / "private").string() << "\n"
                        << "pid directory = " << (state / "pid").string() << "\n"
                        << "ncalrpc dir = " << (state / "ncalrpc").string() << "\n"
                        << "binddns dir = " << (state / "binddns").string() << "\n"
                        << "passdb backend = tdbsam:" << (state / "private/passdb.tdb").string() << "\n"
                        << "log file = " << (state / "log.%m").string() << "\n"
                        << "[share]\npath = " << share.string() << "\nread only = no\n"
                        << "[hidden$]\npath = " << share.string() << "\n";
    user = ::getpwuid(::geteuid())->pw_name;
    // The account's password, twice, as pdbedit reads it.
    const std::string add = "pdbedit -s " + conf.string() + " -a -t -u " + user + " >" +
                            (state / "pdbedit.log").string() + " 2>&1";
    if (FILE *p = ::popen(add.c_str(), "w")) {
        std::fprintf(p, "%s\n%s\n", kPassword, kPassword);
        m_added = ::pclose(p) == 0;
    }
    if (!m_added)
        return;
    // With no signal blocked, whatever the test blocks, so that the end signal reaches it. It
    // logs to the state folder's "log." (its log file named for no client).
    m_smbd = std::make_unique<orvextest::TestProcess>(std::vector<std::string>{"smbd", "-s", conf.string(), "-F", "-d1"},
                                                      orvextest::TestProcess::Output::Discarded, SIGTERM);
}

PrivateSmbd::~PrivateSmbd()
{
    m_smbd.reset();
    endRpcHelper(state);
    std::error_code ec;
    fs::remove_all(state, ec);
}

bool PrivateSmbd::ready(std::string &why)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m_smbd && m_smbd->running() && std::chrono::steady_clock::now() < deadline) {
        if (accepts(port))
            return true;
        m_smbd->waitExit(std::chrono::milliseconds(20));
    }
    why = contents(state / (m_added ? "log." : "pdbedit.log"));
    return false;
}

std::string PrivateSmbd::url(const std::string &path) const
{
    return "smb://127.0.0.1:" + std::to_string(port) + "/share" + path;
}

} // namespace transfer::test
