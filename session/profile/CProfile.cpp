// The profile's defaults, life cycle, whole-file loading and saving and its connection helpers.
#include "session/profile/CProfile.h"

#include "session/profile/ProfileShell.h"

#include "session/profile/ProfilePassword.h"
#include "support/RegStore.h"

#include <arpa/inet.h>
#include <filesystem>

namespace session::profile {

namespace {

constexpr std::string_view kAppKey = "OrvexWS";

std::string lastHostKey()
{
    std::string key;
    FormSection(key, "Host", kAppKey);
    return key;
}

std::string readRegistryText(const std::string &key, const char *name)
{
    char buffer[CProfile::kTextLimit + 1] = {};
    uint32_t length = CProfile::kTextLimit;
    if (!GetRegistryEntry(key, name, buffer, length, HKEY_USERS))
        return {};
    return std::string(buffer);
}

void writeRegistryText(const std::string &key, const char *name, const std::string &text)
{
    SetRegistryEntry(key, name, text.c_str(), 0, REG_SZ, HKEY_USERS);
}

} // namespace

CProfile::CProfile()
{
    const ProfileShell &sh = shell();
    m_wIPPort = m_wFileIPPort = sh.app.classicPort;
    m_wPrtNum = sh.app.defaultPrinter;
    m_strKeyboard = sh.keyboardCode();
    m_wWinOnlyPrtClass = m_strKeyboard.find("SP") != std::string::npos ? 240 : 241;
    m_instance = m_oldinstance = sh.app.instance;
    m_nTermClass = (sh.app.genFlags & gen::kMonochromeMode) ? 90 : 210;
    m_lfFont = sh.oemFixedFont();
    ResetColors();
}

CProfile::~CProfile()
{
    const ProfileShell &sh = shell();
    // A connected session's file stays for the instance that takes it over.
    if (sh.hasMainFrame() && !sh.isConnected())
        DeleteTempProfile();
    else
        CloseTempFile();
}

void CProfile::notify(unsigned code) const { shell().notify(code); }

void CProfile::markChanged(unsigned code)
{
    m_bModified = 1;
    notify(code);
}

// Defaults ------------------------------------------------------------------------------------

void CProfile::SetDefaults()
{
    m_nTermClass = (shell().app.genFlags & gen::kMonochromeMode) ? 90 : 210;
    ResetDisplay();
    ResetPreferences();
    ResetSpecialKeys();
    ResetColors();
}

void CProfile::ResetDisplay()
{
    m_nTitleMode = 0;
    m_strFixedTitle.clear();
    m_nCols = 80;
    m_nRows = 24;
    m_bHideModeDisplay = 0;
    m_bBlockMode = 0;
    m_bCoupleH = m_bCoupleV = 0;
    m_bFontAdjust = 1; // a new profile's font follows the window
    m_lfFont = shell().oemFixedFont();
}

void CProfile::ResetPreferences()
{
    m_profileserver.clear();
    m_profileip.clear();
    m_wFileComPort = 0;
    m_strAccount.clear();
    m_strPassword.clear();
    m_wPrtClass = 145;
    m_wPageLen = 58;
    m_wLineLen = 80;
    m_wPrtNum = shell().app.defaultPrinter;
    m_radiokeys = 0;
    m_bCapsOn = m_bNumOn = 0;
    m_bLoaded = 1;
    m_bAutoDisconnect = 0;
    m_bExitOnDiscon = 0;
}

void CProfile::ResetSpecialKeys()
{
    m_bAltKey = 0;
    m_bF1Key = 1;
    m_bPrtScKey = 1;
    m_bTerminalKeysToHost = 0;
    m_AccelKey = 0x79;
    m_AccelMod1 = 0x10;
    m_AccelMod2 = 0x11;
    m_wReserved = -1;
}

void CProfile::ResetColors()
{
    const ProfileShell &sh = shell();
    for (unsigned i = 0; i < 16; ++i) {
        m_Colors[i] = irgbToColor(i);
        m_AttrFg[i] = sh.monoForeColor(i);
        m_AttrBg[i] = sh.monoBackColor(i);
    }
}

void CProfile::ResetToDefaults()
{
    SetDefaults();
    m_bModified = !m_strProfileFile.empty();
    notify(change::kReset);
    if (!shell().isConnected())
        shell().resetScreen();
}

void CProfile::ClearModified()
{
    WriteTempProfile(false);
    m_bModified = 0;
    notify(change::kReset);
    m_bAutoConnect = m_bLoaded && (!m_server.empty() || !m_ip.empty() || m_nCom != 0);
}

// Whole profiles ------------------------------------------------------------------------------

bool IsProfileFileName(std::string_view name)
{
    const size_t dot = name.rfind('.');
    return dot != std::string_view::npos && name.size() - dot >= 4 && equalsNoCase(name.substr(dot, 4), ".QPF");
}

std::string ResolveProfileName(std::string_view name, std::string_view programDir)
{
    std::string path(name);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        if (path.find('.') == std::string::npos)
            path += ".QPF";
        std::string dir(programDir);
        if (!dir.empty() && dir.back() != '/')
            dir += '/';
        path = dir + path;
    } else if (path.find('.', slash) == std::string::npos) {
        path += ".QPF";
    }
    return path;
}

void CProfile::ReadProfile(ProfileStore &store, bool isSettingsFile, bool isProfileFile)
{
    ReadPreferences(store, isSettingsFile);
    ReadSpecialKeys(store);
    ReadDisplay(store);
    ReadColors(store);
    ReadHost(store, isProfileFile);
    ReadHost(store, isProfileFile);
}

void CProfile::WriteProfile(ProfileStore &store)
{
    WritePreferences(store);
    WriteSpecialKeys(store);
    WriteDisplay(store);
    WriteColors(store);
    WriteHost(store);
}

bool CProfile::LoadFromFile(const std::string &name, std::string &path)
{
    ProfileShell &sh = shell();
    path = ResolveProfileName(name.empty() ? m_strProfileFile : name, sh.programDir());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    m_strProfileFile = path;
    m_bFileUnreadable = false;
    sh.loadApplicationSettings(path);
    try {
        // One read of the file; the legacy keys turned into their new form are saved once.
        IniProfileStore store(path);
        ReadProfile(store, !sh.app.cfgIniPath.empty() && equalsNoCase(path, sh.app.cfgIniPath),
                    endsWithNoCase(path, ".QPF"));
        store.commit();
    } catch (const std::exception &) {
        m_bFileUnreadable = true;
        return false;
    }
    ClearModified();
    return true;
}

bool CProfile::SaveToFile(bool force, const std::string &name)
{
    ProfileShell &sh = shell();
    const std::string file = name.empty() ? m_strProfileFile : name;
    if (file.empty() || (!force && !sh.app.saveSettingsChosen))
        return false;
    sh.saveApplicationSettings(file, force);
    if (sh.isSettingsName(file)) {
        WriteProfile(sh.settingsStore());
    } else {
        try {
            IniProfileStore store(file);
            WriteProfile(store);
            store.save();
        } catch (const std::exception &) {
            // A profile that could not be written is not reported as saved.
            return false;
        }
    }
    if (m_strProfileFile.empty())
        m_strFrameName.clear();
    if (!name.empty())
        m_strProfileFile = name;
    if (sh.hasMainFrame())
        sh.updateInstance(m_strProfileFile);
    WriteTempProfile(false);
    m_bModified = 0;
    notify(change::kSaved);
    return true;
}

bool CProfile::LoadFromTempProfile(const std::string *file)
{
    ProfileShell &sh = shell();
    if (file) {
        if (ReadTempProfile(*file)) {
            sh.app.quietClose = true;
            sh.app.handedOver = true;
            if (!m_strProfileFile.empty())
                sh.registerInstance(m_strProfileFile);
            m_bIsReconnecting = 1;
            if (m_process != 0 || m_bLoaded)
                m_bAutoConnect = 1;
            m_bModified = 1;
            return true;
        }
        sh.showTempProfileError(*file);
    }
    m_bModified = 0;
    ResetToDefaults();
    notify(change::kReset);
    return file == nullptr;
}

void CProfile::ReloadPreferences(const std::string &profileFile)
{
    ReadPreferences(profileFile);
    ReadHost(profileFile);
}

// Last host -----------------------------------------------------------------------------------

void CProfile::SaveLastHost()
{
    const ProfileShell &sh = shell();
    const bool dns = sh.app.extOptions & ext::kUseDnsProtocol;
    std::string url;
    if (dns) {
        in_addr a{};
        if (inet_pton(AF_INET, m_ip.c_str(), &a) != 1 || a.s_addr == 0)
            return;
        url = sh.reverseLookup(m_ip);
    }
    const std::string key = lastHostKey();
    writeRegistryText(key, "Host_URL", url);
    writeRegistryText(key, "Server", m_server);
    writeRegistryText(key, "IPAddress", m_ip);
    writeRegistryText(key, "Last_IPPort", std::to_string(m_wIPPort));
    writeRegistryText(key, "Account", m_strAccount);
}

void CProfile::LoadLastAccount(const std::string &server)
{
    const ProfileShell &sh = shell();
    if (!m_strProfileFile.empty() || !sh.app.commandProfile.empty() || !m_strAccount.empty())
        return;
    const std::string key = lastHostKey();
    const std::string storedServer = readRegistryText(key, "Server");
    if ((sh.app.genFlags & gen::kSessionsAutoAccount) && equalsNoCase(storedServer, server))
        m_strAccount = readRegistryText(key, "Account");
}

// Connection helpers --------------------------------------------------------------------------

std::string CProfile::GetAddressText() const
{
    if (!IsNetworkLink())
        return "COM" + std::to_string(m_nCom);
    return m_ip + ":" + std::to_string(m_wIPPort);
}

void CProfile::SetHostAndAccount(const CommandLineHost &host)
{
    m_bAccountFixed = 1;
    m_strAccount = host.account;
    m_strPassword = StoredPassword(host.password);
    m_bModem = 0;
    if (!host.address.empty()) {
        m_server = host.hostName;
        m_ip = host.address;
        m_wIPPort = host.port;
    } else {
        m_nCom = host.comPort;
    }
}

void CProfile::SetDialEntry(const std::string &name, const std::string &phone, const std::string &device)
{
    m_pDialEntry = std::make_unique<DialEntry>(DialEntry{name, phone, device});
}

void CProfile::SetModemConnection(const std::string &name, const std::string &phone, int redial,
                                  const std::string &phoneBook)
{
    m_bRedial = redial;
    m_bAutoConnect = 1;
    m_bModem = 1;
    if (!phoneBook.empty())
        m_strPhoneBook = phoneBook;
    SetDialEntry(name, phone, {});
}

} // namespace session::profile
