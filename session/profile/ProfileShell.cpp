// The stand-in shell and the shell switch.
#include "session/profile/ProfileShell.h"

#include "session/profile/LogFont.h"

#include "platform/paths.h"
#include "support/KbdLayout.h"

#include <arpa/inet.h>
#include <map>
#include <netdb.h>
#include <sys/socket.h>

namespace session::profile {

namespace {

// The settings store of a shell without a program: sections and keys in memory.
class MemoryStore : public ProfileStore {
public:
    std::optional<std::string> text(std::string_view section, std::string_view key) const override
    {
        auto it = m_values.find(name(section, key));
        if (it == m_values.end())
            return std::nullopt;
        return it->second;
    }
    void write(std::string_view section, std::string_view key, std::optional<std::string_view> value) override
    {
        if (value)
            m_values[name(section, key)] = std::string(*value);
        else
            m_values.erase(name(section, key));
    }

private:
    static std::string name(std::string_view section, std::string_view key)
    {
        std::string n;
        for (char c : std::string(section) + '\n' + std::string(key))
            n += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        return n;
    }
    std::map<std::string, std::string> m_values;
};

ProfileShell g_standIn;
ProfileShell *g_shell = nullptr;

} // namespace

ProfileStore &ProfileShell::settingsStore()
{
    if (!m_settings)
        m_settings = std::make_unique<MemoryStore>();
    return *m_settings;
}

bool ProfileShell::isSettingsName(std::string_view file) const
{
    return (!app.cfgIniPath.empty() && equalsNoCase(file, app.cfgIniPath))
           || (!app.cfgIniWritePath.empty() && equalsNoCase(file, app.cfgIniWritePath));
}

std::string ProfileShell::keyboardCode() const
{
    std::string code;
    GetKbd(&code);
    return code;
}

std::string ProfileShell::reverseLookup(const std::string &address) const
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        return {};
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<sockaddr *>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
        return {};
    return host;
}

LogFont ProfileShell::oemFixedFont() const
{
    LogFont f;
    f.height = 12;
    f.width = 8;
    f.weight = 400;
    f.charSet = 255; // OEM_CHARSET
    f.outPrecision = 1;
    f.clipPrecision = 2;
    f.quality = 1;
    f.pitchAndFamily = 0x31; // fixed pitch, modern
    f.faceName = "Terminal";
    return f;
}

// Attribute bits: 1 dim, 2 reversed.
uint32_t ProfileShell::monoForeColor(unsigned attribute) const
{
    if (attribute & 2)
        return 0x000000;
    return (attribute & 1) ? 0x808080 : 0xC0C0C0;
}

uint32_t ProfileShell::monoBackColor(unsigned attribute) const
{
    if (attribute & 2)
        return (attribute & 1) ? 0x808080 : 0xC0C0C0;
    return 0x000000;
}

std::string ProfileShell::programDir() const { return platform::paths::programDir().string(); }

ProfileShell &shell() { return g_shell ? *g_shell : g_standIn; }
void setProfileShell(ProfileShell *s) { g_shell = s; }

uint32_t irgbToColor(unsigned number)
{
    number &= 15;
    if (number == 7)
        return 0xC0C0C0;
    if (number == 8)
        return 0x808080;
    const uint32_t level = (number & 8) ? 255 : 128;
    const uint32_t red = (number & 4) ? level : 0, green = (number & 2) ? level : 0, blue = (number & 1) ? level : 0;
    return red | green << 8 | blue << 16;
}

} // namespace session::profile
