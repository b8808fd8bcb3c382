#include "PrivateSmbd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char **environ;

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
    // In a process group of its own (smbd's default): at its end smbd signals its group.
    const std::string log = (state / "smbd.log").string(), confArg = conf.string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    // Under timeout, so a test that dies leaves no server behind.
    const char *argv[] = {"timeout", "300", "smbd", "-s", confArg.c_str(), "-F", "--debug-stdout", "-d1", nullptr};
    if (posix_spawnp(&m_pid, "timeout", &fa, nullptr, const_cast<char **>(argv), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&fa);
}

PrivateSmbd::~PrivateSmbd()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::error_code ec;
    fs::remove_all(state, ec);
}

bool PrivateSmbd::ready(std::string &why)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
        if (accepts(port))
            return true;
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    why = contents(state / (m_added ? "smbd.log" : "pdbedit.log"));
    return false;
}

std::string PrivateSmbd::url(const std::string &path) const
{
    return "smb://127.0.0.1:" + std::to_string(port) + "/share" + path;
}

} // namespace transfer::test
