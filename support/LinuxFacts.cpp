// Linux answers; see LinuxFacts.h.
#include "support/LinuxFacts.h"
#include "support/Ascii.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace support::linux_facts {
namespace {

constexpr uint32_t kNoAuditSession = 4294967295u;

// Runs use on this process's account record; false when there is none.
template <class Use>
bool withOwnAccount(Use use)
{
    struct passwd pw {}, *found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) != 0 || !found)
        return false;
    use(pw);
    return true;
}

std::string readFirstLine(const fs::path &file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::optional<uint32_t> decimal(const std::string &text)
{
    if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), support::ascii::isDigit))
        return std::nullopt;
    unsigned long long v = std::stoull(text);
    if (v > UINT32_MAX)
        return std::nullopt;
    return uint32_t(v);
}

std::string env(const char *name)
{
    const char *v = std::getenv(name);
    return v ? v : "";
}

std::string sshClientField()
{
    std::string conn = env("SSH_CONNECTION");
    if (conn.empty())
        conn = env("SSH_CLIENT");
    return conn.substr(0, conn.find(' '));
}

// The value of KEY=value in a shell-style file, quotes removed.
std::string shellValue(const fs::path &file, const std::string &key)
{
    std::ifstream in(file);
    std::string line, value;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) != 0)
            continue;
        value = line.substr(key.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
    }
    return value;
}

} // namespace

std::optional<uint32_t> loginSessionId()
{
    auto audit = decimal(readFirstLine("/proc/self/sessionid"));
    if (audit && *audit != kNoAuditSession)
        return audit;
    return decimal(env("XDG_SESSION_ID"));
}

bool isRemoteLogin()
{
    return !env("SSH_CONNECTION").empty() || !env("SSH_CLIENT").empty();
}

std::optional<std::array<uint8_t, 4>> remoteClientIPv4()
{
    in_addr addr {};
    std::string client = sshClientField();
    if (client.empty() || ::inet_pton(AF_INET, client.c_str(), &addr) != 1)
        return std::nullopt;
    std::array<uint8_t, 4> out;
    std::memcpy(out.data(), &addr.s_addr, 4);
    return out;
}

std::string remoteClientName()
{
    return sshClientField();
}

std::string userName()
{
    std::string name;
    if (!withOwnAccount([&](const struct passwd &pw) { name = pw.pw_name; }))
        name = env("USER");
    return name;
}

std::string userFullName()
{
    std::string gecos;
    withOwnAccount([&](const struct passwd &pw) { gecos = pw.pw_gecos ? pw.pw_gecos : ""; });
    return gecos.substr(0, gecos.find(','));
}

std::string hostName()
{
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return {};
    return buf;
}

std::string executablePath()
{
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).string();
}

std::string currentFolder()
{
    std::error_code ec;
    return fs::current_path(ec).string();
}

std::optional<std::array<uint8_t, 6>> adapterAddress()
{
    std::error_code ec;
    std::vector<fs::path> adapters;
    for (const auto &entry : fs::directory_iterator("/sys/class/net", ec))
        if (entry.path().filename() != "lo")
            adapters.push_back(entry.path());
    // Adapters with a device behind them first (bridges and virtual links sort among them by
    // name, and "docker0" would come before "eth0"), each group by name.
    std::sort(adapters.begin(), adapters.end(), [](const fs::path &a, const fs::path &b) {
        std::error_code e;
        const bool da = fs::exists(a / "device", e), db = fs::exists(b / "device", e);
        return da != db ? da : a < b;
    });
    for (const fs::path &adapter : adapters) {
        unsigned b[6];
        std::string text = readFirstLine(adapter / "address");
        if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6)
            continue;
        std::array<uint8_t, 6> mac;
        for (int i = 0; i < 6; ++i)
            mac[i] = uint8_t(b[i]);
        if (std::any_of(mac.begin(), mac.end(), [](uint8_t v) { return v != 0; }))
            return mac;
    }
    return std::nullopt;
}

std::string osPrettyName()
{
    for (const char *file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::string name = shellValue(file, "PRETTY_NAME");
        if (name.empty())
            name = shellValue(file, "NAME");
        if (!name.empty())
            return name;
    }
    return {};
}

std::optional<KernelVersion> kernelVersion()
{
    struct utsname u {};
    if (::uname(&u) != 0)
        return std::nullopt;
    KernelVersion v;
    if (std::sscanf(u.release, "%u.%u.%u", &v.major, &v.minor, &v.patch) < 2)
        return std::nullopt;
    return v;
}

std::optional<uint32_t> machineIdSerial()
{
    for (const char *file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::string id = readFirstLine(file);
        if (id.size() >= 8 && std::all_of(id.begin(), id.begin() + 8, support::ascii::isHexDigit))
            return uint32_t(std::stoul(id.substr(0, 8), nullptr, 16));
    }
    return std::nullopt;
}

std::vector<std::string> splitLayoutList(const std::string &list)
{
    std::vector<std::string> layouts;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        item.erase(std::remove_if(item.begin(), item.end(), support::ascii::isSpace), item.end());
        std::transform(item.begin(), item.end(), item.begin(), support::ascii::toLower);
        if (!item.empty())
            layouts.push_back(item);
    }
    return layouts;
}

std::optional<std::string> activeXkbLayout()
{
    auto layouts = splitLayoutList(env("XKB_DEFAULT_LAYOUT"));
    if (layouts.empty())
        return std::nullopt;
    return layouts.front();
}

std::vector<std::string> configuredXkbLayouts(const std::string &keyboardFile)
{
    return splitLayoutList(shellValue(keyboardFile, "XKBLAYOUT"));
}

} // namespace support::linux_facts
