// Command-line switches, file arguments and the choice between instances; see CCommandLine.h.
#include "shell/CCommandLine.h"

#include "shell/CInstanceBlock.h"
#include "shell/COptionWords.h"
#include "shell/EncryptionKeyFile.h"
#include "shell/CSettingsStore.h"
#include "shell/ProgramLaunch.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"

#include "platform/resources.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

namespace fs = std::filesystem;

// How a switch is recognised. The prefix forms (the first program's "contains" and "begins")
// both match at the start of the token, ignoring case; the rest of the token is the value, as
// given (paths keep their case).
enum class Match { Prefix, Equals };

// Ties a table entry to its case in ProcessOption; a new switch needs a value here, an entry in
// kSwitches and a case there.
enum class Action {
    Sessions, WinWorkDir, HostWorkDir, WorkPath, ProfileFile, Debug, InDbg, OutDbg, ExtraInfo, DbgSockets,
    WSock32, WS2_32, UdpDbg, RwmDbg, AllDbg, SerialTest, Timeout, Script, Loop, AutoExit, UserDial, SetRecOff,
    Call, Dial, PhoneBook, EncrFile
};

// The text must be in upper case, because findSwitch compares it with the upper-cased token.
struct Switch {
    std::string_view text;
    Match match;
    bool kept;  // handed on to the processes started for further profiles
    Action action;
};

// The size must match the number of entries. A spare element would be zero-initialised to a Prefix
// match with an empty text, which fits any token, so no file argument would be recognised any
// more.
constexpr std::array<Switch, 26> kSwitches = {{
    {"/S=", Match::Prefix, false, Action::Sessions},
    {"/WX=", Match::Prefix, true, Action::WinWorkDir},
    {"/TX=", Match::Prefix, true, Action::HostWorkDir},
    {"/W=", Match::Prefix, true, Action::WorkPath},
    {"/O=", Match::Prefix, false, Action::ProfileFile},
    {"/DEBUG", Match::Equals, true, Action::Debug},
    {"/IN_DBG", Match::Equals, true, Action::InDbg},
    {"/OUT_DBG", Match::Equals, true, Action::OutDbg},
    {"/EXTRA_INFO", Match::Equals, true, Action::ExtraInfo},
    {"/DBG_SOCKETS", Match::Equals, true, Action::DbgSockets},
    {"/WSOCK32", Match::Equals, true, Action::WSock32},
    {"/WS2_32", Match::Equals, true, Action::WS2_32},
    {"/UDP_DBG", Match::Equals, true, Action::UdpDbg},
    {"/RWM_DBG", Match::Equals, true, Action::RwmDbg},
    {"/ALL_DBG", Match::Equals, true, Action::AllDbg},
    {"/SERIAL_TEST", Match::Equals, true, Action::SerialTest},
    {"/TIMEOUT=", Match::Prefix, true, Action::Timeout},
    {"/SCRIPT=", Match::Prefix, true, Action::Script},
    {"/LOOP", Match::Equals, true, Action::Loop},
    {"/AUTOEXIT", Match::Equals, true, Action::AutoExit},
    {"/USERDIAL", Match::Equals, false, Action::UserDial},
    {"/SET_REC_OFF", Match::Equals, false, Action::SetRecOff},
    {"/CALL=", Match::Prefix, false, Action::Call},
    {"/DIAL=", Match::Prefix, false, Action::Dial},
    {"/PHONEBOOK=", Match::Prefix, false, Action::PhoneBook},
    {"/ENCR_FNAME=", Match::Prefix, false, Action::EncrFile},
}};

// Expects an upper-cased token and returns the first match, or null. "/DEBUGX" does not equal
// "/DEBUG" and gives null, so ProcessOption treats it as a file.
const Switch *findSwitch(const std::string &upper)
{
    for (const Switch &s : kSwitches) {
        if (s.match == Match::Equals ? upper == s.text : upper.starts_with(s.text))
            return &s;
    }
    return nullptr;
}

// Leading decimal digits; none gives 0.
unsigned leadingNumber(std::string_view text)
{
    unsigned long long v = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        // Capping at each digit keeps the next multiplication by ten well inside 64 bits, however
        // many digits follow.
        v = std::min<unsigned long long>(v * 10 + unsigned(c - '0'), UINT32_MAX);
    }
    return unsigned(v);
}

// Removes blanks only, not tabs. A token of nothing but blanks becomes empty, and ParseCommandLine
// skips it.
std::string trimBlanks(std::string_view s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

} // namespace

// Keeps references to the settings and options, which must outlive this object. The instance block
// may be null; its users check for that.
CCommandLine::CCommandLine(CSettingsStore &settings, COptionWords &options, CInstanceBlock *instances)
    : m_settings(settings), m_options(options), m_instances(instances)
{
    m_launch = [](const std::vector<std::string> &argv) { return LaunchArgv(argv) > 0; };
    m_programFile = ProgramFile();
}

// "/tmp/myqhp1.tmp" qualifies, as case is ignored. "qhp.a.tmp" does not, because what follows the
// first dot is "A.TMP".
bool CCommandLine::IsTempSessionFile(std::string_view path)
{
    const std::string name = upperAscii(fs::path(std::string(path)).filename().string());
    const size_t dot = name.find('.');
    return name.find("QHP") != std::string::npos && dot != std::string::npos && name.substr(dot + 1) == "TMP";
}

// Call before DecideInstances, which runs on in this process as soon as old sessions were counted.
// With a temporary session file among the arguments the count is skipped and stays 0.
bool CCommandLine::SetFileArgument(const std::vector<std::string> &args)
{
    m_bTempFileArg = false;
    for (const std::string &a : args)
        if (IsTempSessionFile(a))
            m_bTempFileArg = true;
    m_nOldSessions = 0;
    if (!m_bTempFileArg && m_countOldSessions)
        m_nOldSessions = m_countOldSessions();
    return true;
}

// Tokens take effect in order: "/S=4 a b" registers both files with 4 sessions, while in "a /S=4
// b" the first file gets the earlier value. The profile and option lists are added to, not
// cleared.
void CCommandLine::ParseCommandLine(const std::vector<std::string> &args)
{
    m_bSeveralProfiles = false;
    for (const std::string &a : args) {
        const std::string token = trimBlanks(a);
        if (!token.empty())
            ProcessOption(token);
    }
    m_lpCmdLine.clear();
    for (const std::string &p : m_pProfiles)
        m_lpCmdLine += (m_lpCmdLine.empty() ? "" : " ") + p;
}

void CCommandLine::ProcessOption(std::string_view token)
{
    const bool first = m_pProfiles.empty();
    const std::string upper = upperAscii(token);
    const Switch *s = findSwitch(upper);
    // Anything that matches no switch is a file argument, even with a leading slash.
    if (!s) {
        fileArgument(token, first);
        return;
    }
    // The value comes from the original token, so its case is kept: "/s=4" loses three characters
    // and gives "4". For an Equals switch the substring starts at the end and is empty.
    const std::string value(token.substr(s->match == Match::Prefix ? s->text.size() : token.size()));
    // Stored with the table's spelling, so "/script=My.txt" is handed on as "/SCRIPT=My.txt".
    if (s->kept)
        m_pOptions.push_back(std::string(s->text) + (s->match == Match::Prefix ? value : ""));
    switch (s->action) {
    case Action::Sessions:
        // Capped before narrowing, or 70000 would wrap to 4464 instead of becoming 65535. A value
        // without digits gives 0.
        m_wSessions = uint16_t(std::min(leadingNumber(value), 0xFFFFu));
        break;
    case Action::WinWorkDir:
        m_strWinWorkDirArg = value;
        break;
    case Action::HostWorkDir:
        m_strHostWorkDirArg = value;
        break;
    case Action::WorkPath: {
        std::error_code ec;
        // The error_code form does not throw on a missing directory; the process then stays where
        // it is. The settings are located again either way, since the directory may have changed.
        fs::current_path(value, ec);
        m_settings.LocateSettings();
        break;
    }
    case Action::ProfileFile:
        m_settings.m_strProfileFileArg = value;
        break;
    case Action::Debug:
        m_bDebug = true;
        break;
    case Action::InDbg:
        m_dwCmdTraceChannels |= channel::kIn;
        m_bDebug = true;
        break;
    case Action::OutDbg:
        m_dwCmdTraceChannels |= channel::kOut;
        m_bDebug = true;
        break;
    case Action::ExtraInfo:
        m_dwCmdForcedOptions |= opt::kExtraInfo;
        m_bDebug = true;
        break;
    case Action::DbgSockets:
        m_dwCmdForcedOptions |= opt::kSocketsDbg;
        m_bDebug = true;
        break;
    case Action::WSock32:
        // This switch and /WS2_32 act on the same bit, so the later one wins. The separate Set
        // flag is needed because a cleared bit looks the same as no choice at all.
        m_dwCmdWinsock |= gen::kUseWinSock32;
        m_dwCmdWinsockSet = true;
        break;
    case Action::WS2_32:
        m_dwCmdWinsock &= ~gen::kUseWinSock32;
        m_dwCmdWinsockSet = true;
        break;
    case Action::UdpDbg:
        m_dwCmdTraceChannels |= channel::kUdp;
        m_bDebug = true;
        break;
    case Action::RwmDbg:
        m_dwCmdTraceChannels |= channel::kRwm;
        m_bDebug = true;
        break;
    case Action::AllDbg:
        m_dwCmdTraceChannels |= channel::kIn | channel::kOut | channel::kUdp | channel::kRwm;
        m_bDebug = true;
        break;
    case Action::SerialTest:
        m_bSerialTest = true;
        break;
    case Action::Timeout:
        dwAutoTimer = leadingNumber(value);
        SetMsgBoxTimer(dwAutoTimer);
        break;
    case Action::Script:
        m_strScript = value;
        break;
    case Action::Loop:
        m_options.SetExtOption(ext::kLoop, true);
        break;
    case Action::AutoExit:
        m_bAutoExit = true;
        break;
    case Action::UserDial:
        m_bUserDial = false;
        break;
    case Action::SetRecOff:
        m_bSetReconnectOff = true;
        break;
    case Action::Call:
        m_strCall = value;
        break;
    case Action::Dial:
        m_strDial = value;
        break;
    case Action::PhoneBook:
        m_strPhoneBook = value;
        break;
    case Action::EncrFile:
        encryptionFile(value);
        break;
    }
}

// Only a file that passes the check is recorded; a failing one leaves an earlier accepted name in
// place.
void CCommandLine::encryptionFile(const std::string &value)
{
    if (!CheckEncryptionKeyFile(value))
        return;
    m_bEncrFileArg = true;
    m_strEncrFile = value;
}

// A token with a slash is used unchanged, a bare name is placed in the profile folder. The result
// always has a slash, so running it through here again changes nothing, which DecideInstances
// relies on.
std::string CCommandLine::profilePath(std::string_view token) const
{
    if (token.find('/') != std::string_view::npos)
        return std::string(token);
    return m_settings.m_strQpfPath + "/" + std::string(token);
}

void CCommandLine::fileArgument(std::string_view token, bool first)
{
    const std::string path = profilePath(token);
    if (std::none_of(m_pProfiles.begin(), m_pProfiles.end(),
                     [&](const std::string &p) { return equalsNoCase(p, path); }))
        m_pProfiles.push_back(path);
    // A temporary session file stays in the profile list but is neither counted as a use nor makes
    // this a start with several profiles.
    if (IsTempSessionFile(path))
        return;
    // A process started by DecideInstances gets one profile that its parent has already registered
    // with the session count. Adding it again would count it twice; /S= itself is not handed on.
    if (first && m_instances && m_instances->GetQpfUseCount(path) != 0)
        return;
    if (m_instances)
        m_instances->AddQpfUse(path, m_wSessions);
    if (!first)
        m_bSeveralProfiles = true;
}

// True means this process goes on and opens the profiles itself, false that other processes have
// taken over. Old sessions are tested first, so they keep this process running even with several
// profiles.
bool CCommandLine::DecideInstances()
{
    if (m_nOldSessions != 0)
        return true;
    if (m_bSeveralProfiles) {
        for (const std::string &profile : m_pProfiles) {
            // Each new process gets exactly one profile, so it does not split up again, followed
            // by the switches marked as kept.
            std::vector<std::string> argv{m_programFile, profile};
            argv.insert(argv.end(), m_pOptions.begin(), m_pOptions.end());
            if (!m_launch || !m_launch(argv))
                break;
        }
        return false;
    }
    if (m_pProfiles.empty() || !m_instances)
        return true;
    const std::string path = profilePath(m_pProfiles.front());
    uint32_t window = m_instances->FindInstanceByProfile(path);
    // An entry left by an instance that was killed must not keep the profile from opening.
    if (window && !m_instances->IsInstanceAlive(window)) {
        m_instances->PurgeDeadInstances();
        // Looked up again because a living instance may hold the same profile behind the dead
        // entry.
        window = m_instances->FindInstanceByProfile(path);
    }
    if (!window)
        return true;
    // The count travels in the message, so it is taken out of the block first. Clearing it after
    // the post could wipe what the other process has already written while handling the message.
    const uint16_t count = m_instances->GetQpfUseCount(path);
    m_instances->SetQpfUseCount(path, 0);
    if (m_post && m_post(window, WM_OPENPROFILE, count, 0))
        return false;
    // The instance did not take the profile: it opens here.
    m_instances->SetQpfUseCount(path, count);
    return true;
}

} // namespace app
