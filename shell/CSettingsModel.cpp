// The settings model: sections, defaults, loading and saving; see CSettingsModel.h. The debug
// and compatibility keys are in DebugSettings.cpp.
#include "shell/CSettingsModel.h"

#include "support/CMsgDlg.h"

#include "shell/CCommandLine.h"
#include "shell/CDebug.h"
#include "shell/CSettingsStore.h"
#include "shell/SettingsIo.h"

#include "session/crypt/password_scrambler.h"
#include "support/AuxStrings.h"
#include "support/MachineId.h"
#include "support/RegStore.h"
#include "support/StrPrintf.h"

#include <algorithm>
#include <cstdarg>
#include <array>
#include <utility>

namespace app {

// Moves the program's settings between the settings store and memory, in named sections with
// matching Load and Save methods that share key names and tables. LoadAllSettings reads the
// profile file first, then the application's own file; SaveSettings picks the open profile or the
// own file as the main target. Flags live partly in members and partly in the shared option words,
// so both must be in step before a save. Printer, session profile and frame data pass through
// hooks. The client serial is kept in the registry, and a generated one stands in when none is
// stored.
std::optional<uint32_t> SettingsIo::number(std::string_view key) const
{
    // A missing key gives nullopt so that callers can apply their own default, while a key with
    // text but no leading digit gives 0: "abc" and "-5" both yield 0, not the default.
    auto v = text(key);
    if (!v)
        return std::nullopt;
    uint64_t n = 0;
    // Reading stops at the first character that is not a digit, so "12abc" gives 12.
    for (char c : *v) {
        if (c < '0' || c > '9')
            break;
        // The value is capped after every digit, so n never exceeds UINT32_MAX and n * 10 + 9
        // cannot overflow 64 bits. "99999999999" therefore yields 4294967295 instead of a wrapped
        // number.
        n = std::min<uint64_t>(n * 10 + uint64_t(c - '0'), UINT32_MAX);
    }
    return uint32_t(n);
}

namespace {

// "Frame Info" keys that are plain bits of m_dwGenOptions, read as Yes/No with a default.
struct GenKey {
    std::string_view key;
    // Passed as it is to SetGenOption and IsGenOptionOn, so a row needs no member of its own.
    uint32_t bit;
    // Used on loading only, when the key gives no answer of its own; saving writes the current
    // bit.
    bool defaultOn;
};
// LoadGeneralSettings and SaveGeneralSettings both walk this table, so one new row is both read
// and written. The array size must grow with it.
constexpr std::array<GenKey, 9> kFrameInfoGenKeys = {{
    {"SessionsAutoAccount", gen::kSessionsAutoAccount, true},
    {"Allow_ORVEX41_FILE_EXT", gen::kAllowOrvex41FileExt, false},
    {"Ignore_Unsupported_Commands", gen::kIgnoreUnsupported, false},
    {"Ignore_ORVEX_Unsupported_Commands", gen::kIgnoreOrvexUnsupported, false},
    {"Enable Blink ON", 0x10000000, false},
    {"Tip Of Day", 0x20000000, true},
    {"WarningToUpgradeQWindows", 0x40000000, true},
    {"AccountAutoSave", gen::kAccountAutoSave, false},
    // Hard copies print black on white unless the user asks for the screen's colours.
    {"HCopy_Softed", gen::kHCopySofted, true},
}};

struct SaveOnExitText {
    uint16_t value;
    std::string_view text;
};
// Maps in both directions: text to value on loading, value to text on saving.
constexpr std::array<SaveOnExitText, 3> kSaveOnExit = {{
    {CSettingsModel::kAskOnExit, "ASK_ON_EXIT"},
    {CSettingsModel::kAlwaysSave, "ALWAYS_SAVE"},
    {CSettingsModel::kDoNotSave, "DO_NOT_SAVE"},
}};

// The position in this list is the value of Ftx::translation, so reordering the entries would
// change the meaning of a value already in memory.
constexpr std::array<std::string_view, 3> kTranslations = {"NONE", "DOS(OEM)", "WIN(ANSI)"};

constexpr std::string_view kFrameInfo = "Frame Info";

} // namespace

// SetDefaults writes into both the store and the option words, so these two must be constructed
// before the model. The command line and debug pointers may be null and are tested before use.
CSettingsModel::CSettingsModel(CSettingsStore &store, COptionWords &options, CCommandLine *commandLine, CDebug *debug)
    : m_store(store), m_options(options), m_commandLine(commandLine), m_debug(debug)
{
    // LoadClientSerial and SaveClientSerial call this hook without testing it, so it needs a
    // target from the start; the owner may replace it later. Hooks such as loadPrinterSettings are
    // tested and may stay empty.
    hooks.makeClientSerial = [] {
        NetId id{};
        GetNetSerial(nullptr, &id);
        return id;
    };
    hooks.allowQcomByDefault = [] { return false; };
    hooks.beforeEnvironmentChange = [] {};
    SetDefaults();
}

// Gives the state before anything is read. Several loaders assign only when a key is present, so
// for those keys the values set here survive loading.
void CSettingsModel::SetDefaults()
{
    m_bToolBar = m_bStatusBar = m_bViewFrame = true;
    m_bHideMenu = false;
    m_bFullScrHideMenu = true;
    m_bFullScrToolBar = m_bFullScrStatusBar = m_bFullScrViewFrame = false;
    m_bMouse = m_bMessages = true;
    m_bBinaryPrtDriver = true;
    m_bDwmSupport = false;
    m_wDebug = 0;
    m_wSaveOnExit = kAskOnExit;
    m_wCharPacing = 5;
    // Both folders start out equal to the work folder; LoadGeneralCfg replaces each one only if
    // its own key is stored.
    m_store.m_strQpfPath = m_store.m_strScrPath = m_store.m_strWorkPath;
    // Adds these two link types and leaves any others already set in the word.
    m_options.m_wLinkTypes |= link::kSerial | link::kNetwork;
    m_options.SetGenOption(gen::kFixedXferPaths | gen::kMonochromeMode | gen::kAttrMappingMode |
                               gen::kExitWoutDisconnect | gen::kAccountAutoSave,
                           false);
    m_options.SetGenOption(gen::kZmBatch | gen::kAutoSaveCfgIni | gen::kSessionsAutoAccount | gen::kHCopySofted |
                               gen::kOldSoftHCopy,
                           true);
}

// The command line has to be parsed before this runs, because LoadFtx and LoadGeneralCfg take over
// arguments from it. StartUpSettings keeps that order and runs the whole load in one transaction.
void CSettingsModel::LoadAllSettings()
{
    std::string profileFile;
    m_store.GetProfileFile(profileFile);
    LoadGeneralSettings(profileFile);
    if (hooks.loadPrinterSettings)
        hooks.loadPrinterSettings(m_store.m_strCfgIniPath);
    // Runs after the profile's settings and reads the application's own file, so a "General Cfg"
    // section in the profile file plays no part here; LoadGeneralCfgFromProfileFile is the way to
    // apply that one.
    LoadGeneralCfg(m_store.m_strCfgIniPath);
    LoadClientSerial(m_ClientSerial);
    SettingsIo frame(m_store, std::string(kFrameInfo), m_store.m_strCfgIniPath);
    // The cap comes before the narrowing to 16 bits. Without it 65538 would wrap to 2 and pass the
    // range check below; with it the value becomes 65535 and falls back to 1.
    m_wDefSlavePrinter = uint16_t(std::min<uint32_t>(frame.number("DfltSlvPrt").value_or(1), 0xFFFF));
    if (m_wDefSlavePrinter > 16)
        m_wDefSlavePrinter = 1;
    m_dwProductVersion = LoadZAVProductVersion(m_store.appName(), "Windows");
    if (auto browser = frame.text("HTML_Browser"))
        m_strHtmlBrowser = *browser;
    const std::string reconnect = frame.text("Reconnect", "PROMPT");
    // PROMPT, also the default for a missing key, gives 1 and SKIP gives 2, both in any letter
    // case; any other text gives 0.
    m_byReconnect = equalsNoCase(reconnect, "PROMPT") ? 1 : equalsNoCase(reconnect, "SKIP") ? 2 : 0;
    LoadIPPorts(m_store.m_strCfgIniPath);
}

// Loading also changes the file: it creates a missing "IgnorePrtJobEnd", removes "PrtJobEnd" and
// moves "Exit_Wout_Disconnect" to another section. The file passed in must therefore accept
// writes.
void CSettingsModel::LoadGeneralSettings(const std::string &file)
{
    SettingsIo f(m_store, std::string(kFrameInfo), file);
    for (const GenKey &k : kFrameInfoGenKeys)
        m_options.SetGenOption(k.bit, f.yes(k.key, k.defaultOn));
    // The key says whether the menu is shown while the member says whether it is hidden, hence the
    // negation here and in SaveGeneralSettings.
    m_bHideMenu = !f.yes("Menu", true);
    m_options.SetGenOption(gen::kAutoSaveCfgIni, f.notNo("AutoSave CFG INI"));
    m_bToolBar = f.yes("ToolBar", true);
    m_bStatusBar = f.yes("StatusBar", true);
    m_bViewFrame = f.notNo("ViewFrame");
    const std::string save = f.text("Save Setting On Exit").value_or("ASK_ON_EXIT");
    // The comparison is exact, including case. Text that matches no entry leaves m_wSaveOnExit as
    // it was.
    for (const auto &s : kSaveOnExit)
        if (save == s.text)
            m_wSaveOnExit = s.value;
    m_bMessages = f.yes("Messages", true);
    CMsgDlg::EnableMsgs(m_bMessages);
    m_bMouse = f.yes("Mouse", true);
    m_bDwmSupport = f.yes("DWM Support", false);
    if (!f.has("IgnorePrtJobEnd"))
        f.writeYesNo("IgnorePrtJobEnd", false);
    m_options.SetGenOption(gen::kIgnorePrtJobEnd, f.yes("IgnorePrtJobEnd", false));
    f.remove("PrtJobEnd");
    m_options.SetGenOption(gen::kPrinterAllAccess, f.yes("Printer_ALL_Access", false));
    m_options.SetGenOption(gen::kCopyTrailingBlanks, f.yes("Copy_Trailing_Blanks", false));
    m_wPrtOffDelay = uint16_t(std::min<uint32_t>(f.number("PrtOFFDelay").value_or(5), 0xFFFF));
    // Only the default depends on the screen: at 800 x 600 or smaller in both directions it is on,
    // at 1024 x 600 it is off. A stored "MaxWoutFrame" takes precedence, and without a screen size
    // the default is off.
    bool smallScreen = false;
    if (hooks.screenSize)
        if (auto s = hooks.screenSize())
            smallScreen = s->first <= 800 && s->second <= 600;
    m_options.SetGenOption(gen::kMaxWoutFrame, f.yes("MaxWoutFrame", smallScreen));
    // Once the key has been moved to "Preferences" this block is skipped on later loads, and the
    // option bit is then left alone here.
    if (auto exitWout = f.text("Exit_Wout_Disconnect")) {
        const bool on = equalsNoCase(*exitWout, "Yes");
        m_options.SetGenOption(gen::kExitWoutDisconnect, on);
        f.remove("Exit_Wout_Disconnect");
        m_store.WriteProfileOnOff("Preferences", "Exit_Wout_Disconnect", on, file);
    }
    const uint32_t maxSessions = f.number("MaxSessions").value_or(8);
    // The result is always 1 to 8: a stored 0 or 20 becomes 8, and 3 stays 3. The check is made on
    // the 32-bit number, so 257 cannot slip through as 1.
    m_byMaxSessions = uint8_t(maxSessions == 0 || maxSessions > 8 ? 8 : maxSessions);

    LoadFtx(file);
    LoadFullScreen(file);
    if (hooks.loadSessionProfile)
        hooks.loadSessionProfile(file);
    LoadMultiMedia(file);
    LoadDebugSettings();
}

// The asked flag matters only when the target is not the application's own file; it then lets the
// session profile and multimedia sections be written even without "ALWAYS_SAVE".
void CSettingsModel::SaveGeneralSettings(const std::string &file, bool asked)
{
    SettingsIo f(m_store, std::string(kFrameInfo), file);
    for (const GenKey &k : kFrameInfoGenKeys)
        f.writeYesNo(k.key, m_options.IsGenOptionOn(k.bit));
    f.writeYesNo("Menu", !m_bHideMenu);
    f.writeYesNo("AutoSave CFG INI", m_options.IsGenOptionOn(gen::kAutoSaveCfgIni));
    f.writeYesNo("ToolBar", m_bToolBar);
    f.writeYesNo("StatusBar", m_bStatusBar);
    f.writeYesNo("ViewFrame", m_bViewFrame);
    for (const auto &s : kSaveOnExit)
        if (s.value == m_wSaveOnExit)
            f.write("Save Setting On Exit", s.text);
    f.writeYesNo("Messages", m_bMessages);
    f.writeYesNo("Mouse", m_bMouse);
    f.writeYesNo("DWM Support", m_bDwmSupport);
    f.writeYesNo("IgnorePrtJobEnd", m_options.IsGenOptionOn(gen::kIgnorePrtJobEnd));
    f.writeNumber("PrtOFFDelay", m_wPrtOffDelay);
    f.writeYesNo("MaxWoutFrame", m_options.IsGenOptionOn(gen::kMaxWoutFrame));
    f.writeNumber("MaxSessions", m_byMaxSessions);
    // Keys no longer used are deleted on each save so that they do not linger in the file.
    for (std::string_view gone : {"WarningOnQWS32", "MaxON_800x600", "OrphanesReconnect"})
        f.remove(gone);
    SaveFtx(file);
    if (hooks.saveFramePlacement)
        hooks.saveFramePlacement(file);
    SaveFullScreen(file);
    // Two separate rules decide this. For another file, an explicit request or "ALWAYS_SAVE" is
    // needed; for the application's own file, only the "AutoSave CFG INI" bit counts. So with
    // asked false and DO_NOT_SAVE, a profile file keeps its old sections, yet the own file still
    // gets them when that bit is on.
    const bool saveProfileSections = file != m_store.m_strCfgIniWritePath
                                         ? asked || m_wSaveOnExit == kAlwaysSave
                                         : m_options.IsGenOptionOn(gen::kAutoSaveCfgIni);
    if (saveProfileSections) {
        if (hooks.saveSessionProfile)
            hooks.saveSessionProfile(file);
        SaveMultiMedia(file);
    }
    SaveDebugSettings();
}

// Does nothing until m_bInitOK is set, so a start that stops early does not overwrite stored
// settings with defaults.
void CSettingsModel::SaveSettings(bool withPrinterExtras, bool asked)
{
    if (!m_bInitOK)
        return;
    const std::string &writeName = m_store.m_strCfgIniWritePath;
    if (hooks.sessionProfileHasFile && hooks.sessionProfileHasFile()) {
        // While a profile file is open the general settings go there alone; the printer settings
        // and "General Cfg" are not written in this branch.
        SaveGeneralSettings(hooks.sessionProfileFile(), asked);
    } else {
        SaveGeneralSettings(writeName, false);
        if (hooks.savePrinterSettings)
            hooks.savePrinterSettings(writeName, withPrinterExtras);
        SaveGeneralCfg(writeName);
    }
    // From here on everything goes to the application's own file or the registry, whether or not a
    // profile is open.
    SettingsIo frame(m_store, std::string(kFrameInfo), writeName);
    frame.writeNumber("DfltSlvPrt", m_wDefSlavePrinter);
    frame.write("HTML_Browser", m_strHtmlBrowser);
    frame.write("Reconnect", ReconnectText());
    SaveIPPorts(writeName);
    SaveClientSerial(m_ClientSerial);
}

void CSettingsModel::LoadFtx(const std::string &file)
{
    SettingsIo f(m_store, "Ftx", file);
    Ftx &x = m_ftx;
    x.dosMask = f.text("DOS_mask", "");
    x.orvexMask = f.text("ORVEX_mask", "");
    x.dosWd = f.text("DOSwd", "");
    x.orvexWd = f.text("ORVEXwd", "");
    // A working folder given on the command line counts once, then the stored one is back.
    if (m_commandLine && !m_commandLine->m_strWinWorkDirArg.empty())
        x.dosWd = std::exchange(m_commandLine->m_strWinWorkDirArg, {});
    if (m_commandLine && !m_commandLine->m_strHostWorkDirArg.empty())
        x.orvexWd = std::exchange(m_commandLine->m_strHostWorkDirArg, {});
    x.windowsDomain = f.text("WINDOWS_Domain", "");
    x.windowsServer = f.text("WINDOWS_Server", "");
    x.server = f.text("Ftx_Server", "");
    x.ip = f.text("Ftx_IP", "");
    x.account = f.text("Ftx_Account", "");
    x.ipPort = uint16_t(f.number("Ftx_IPport").value_or(0));
    x.com = uint16_t(f.number("Ftx_COM").value_or(0));
    const std::string translation = f.text("Translation", "NONE");
    // Unknown text matches no entry and keeps the previous translation; a missing key reads as
    // "NONE" and gives 0.
    for (size_t i = 0; i < kTranslations.size(); ++i)
        if (equalsNoCase(translation, kTranslations[i]))
            x.translation = uint8_t(i);
    x.windowsAllCaps = f.notNo("WindowsAllCaps");
    x.orvexAllCaps = f.notNo("OrvexAllCaps");
    x.showHidden = f.yes("Show Hidden Files", false);
    const std::string target = f.text("TargetOpt", "");
    // Any text other than SKIP or REPLACE, including the "QUERY" that SaveFtx writes, becomes 128.
    x.targetOpt = equalsNoCase(target, "SKIP") ? 2 : equalsNoCase(target, "REPLACE") ? 1 : 128;
    m_options.SetGenOption(gen::kZmBatch, f.notNo("ZMbatch"));
    x.ftxCmd = f.text("FtxCmd", "ZMODEM");
    // Values above 6 are cut to 6, which is also the default.
    x.zmProtocol = int(std::min<uint32_t>(f.number("ZMprotocol").value_or(6), 6));
    m_options.SetGenOption(gen::kFixedXferPaths, f.yes("Fixed Xfer Paths", false));
    // The command name doubles as the name of a second section: with "ZMODEM", the send and
    // receive commands come from section "ZMODEM". The "FtxCmd" key inside it fills protocolCmd
    // and is distinct from the one in "Ftx". For "UDP" no such section is read and the four
    // protocol fields keep their values.
    if (!equalsNoCase(x.ftxCmd, "UDP")) {
        SettingsIo p(m_store, x.ftxCmd, file);
        x.protocolCmd = p.text("FtxCmd", "ZMODEM");
        x.sendCmd = p.text("SendCmd", "ZSEND");
        x.recCmd = p.text("RecCmd", "ZREC");
        x.zmDelay = p.number("ZMdelay").value_or(0);
    }
}

void CSettingsModel::SaveFtx(const std::string &file)
{
    SettingsIo f(m_store, "Ftx", file);
    const Ftx &x = m_ftx;
    f.write("DOS_mask", x.dosMask);
    f.write("ORVEX_mask", x.orvexMask);
    f.write("DOSwd", x.dosWd);
    f.write("ORVEXwd", x.orvexWd);
    f.write("WINDOWS_Domain", x.windowsDomain);
    f.write("WINDOWS_Server", x.windowsServer);
    f.write("Ftx_Server", x.server);
    f.write("Ftx_IP", x.ip);
    f.write("Ftx_Account", x.account);
    f.writeNumber("Ftx_IPport", x.ipPort);
    f.writeNumber("Ftx_COM", x.com);
    // The index is limited to 2, the last entry, so an out-of-range translation cannot read past
    // the table.
    f.write("Translation", kTranslations[std::min<size_t>(x.translation, 2)]);
    f.writeYesNo("WindowsAllCaps", x.windowsAllCaps);
    f.writeYesNo("OrvexAllCaps", x.orvexAllCaps);
    f.writeYesNo("Show Hidden Files", x.showHidden);
    f.write("TargetOpt", x.targetOpt == 128 ? "QUERY" : x.targetOpt == 1 ? "REPLACE" : "SKIP");
    f.writeYesNo("ZMbatch", m_options.IsGenOptionOn(gen::kZmBatch));
    f.write("FtxCmd", x.ftxCmd);
    f.writeNumber("ZMprotocol", uint32_t(x.zmProtocol));
    f.writeYesNo("Fixed Xfer Paths", m_options.IsGenOptionOn(gen::kFixedXferPaths));
    // An empty command would give a section without a name, so the protocol fields are then not
    // written.
    if (!equalsNoCase(x.ftxCmd, "UDP") && !x.ftxCmd.empty()) {
        SettingsIo p(m_store, x.ftxCmd, file);
        p.write("FtxCmd", x.protocolCmd);
        p.write("SendCmd", x.sendCmd);
        p.write("RecCmd", x.recCmd);
        p.writeNumber("ZMdelay", x.zmDelay);
    }
}

void CSettingsModel::SaveFtxNow()
{
    if (!m_bInitOK)
        return;
    // Every start reads the application's own settings after the profile, so the choices go
    // there as well as into an open profile file, which holds the settings while it is open.
    SaveFtx(m_store.m_strCfgIniWritePath);
    if (hooks.sessionProfileHasFile && hooks.sessionProfileHasFile())
        SaveFtx(hooks.sessionProfileFile());
}

void CSettingsModel::LoadFullScreen(const std::string &file)
{
    SettingsIo f(m_store, std::string(kFrameInfo), file);
    // This comparison and the next are case-sensitive: only the exact "Yes" that SaveFullScreen
    // writes turns the flag on, while most other flags here ignore case.
    m_bFullScreen = f.text("Full Screen", "No") == "Yes";
    m_bViewFull = f.text("ViewFull", "No") == "Yes";
    // A missing size keeps the current one instead of resetting it.
    if (auto cols = f.number("Cols"))
        m_wCols = uint16_t(*cols);
    if (auto rows = f.number("Rows"))
        m_wRows = uint16_t(*rows);
    // Inverted like "Menu": "No" means hidden, and so does a missing key.
    m_bFullScrHideMenu = equalsNoCase(f.text("FullScrMenu", "No"), "No");
    m_bFullScrToolBar = f.yes("FullScrToolBar", false);
    m_bFullScrStatusBar = f.yes("FullScrStatusBar", false);
    m_bFullScrViewFrame = f.yes("FullScrViewFrame", false);
    m_options.SetGenOption(gen::kFullScrOffButton, f.yes("FullScrOFFButton", true));
    if (auto x = f.number("FullScrButtonX"))
        m_nFullScrButtonX = int(*x);
    if (auto y = f.number("FullScrButtonY"))
        m_nFullScrButtonY = int(*y);
    if (hooks.workArea)
        if (auto area = hooks.workArea()) {
            // Keeps the button's origin at least 50 units from the far edge: in an area 1920 wide,
            // a stored 3000 becomes 1870. The inner max keeps the upper limit from dropping below
            // 0 in an area narrower than 50, where clamp would have undefined behaviour.
            m_nFullScrButtonX = std::clamp(m_nFullScrButtonX, 0, std::max(0, area->first - 50));
            m_nFullScrButtonY = std::clamp(m_nFullScrButtonY, 0, std::max(0, area->second - 50));
        }
}

void CSettingsModel::SaveFullScreen(const std::string &file)
{
    SettingsIo f(m_store, std::string(kFrameInfo), file);
    f.writeYesNo("Full Screen", m_bFullScreen);
    f.writeYesNo("ViewFull", m_bViewFull);
    f.writeNumber("Cols", m_wCols);
    f.writeNumber("Rows", m_wRows);
    f.writeYesNo("FullScrMenu", !m_bFullScrHideMenu);
    f.writeYesNo("FullScrToolBar", m_bFullScrToolBar);
    f.writeYesNo("FullScrStatusBar", m_bFullScrStatusBar);
    f.writeYesNo("FullScrViewFrame", m_bFullScrViewFrame);
    f.writeYesNo("FullScrOFFButton", m_options.IsGenOptionOn(gen::kFullScrOffButton));
    // A negative position is written as a large unsigned number; the loader's conversion back to
    // int restores the sign, and its clamp then brings it to 0 when the work area is known.
    f.writeNumber("FullScrButtonX", uint32_t(m_nFullScrButtonX));
    f.writeNumber("FullScrButtonY", uint32_t(m_nFullScrButtonY));
}

void CSettingsModel::LoadGeneralCfg(const std::string &file)
{
    SettingsIo f(m_store, "General Cfg", file);
    m_wCharPacing = f.number("Char Pacing").value_or(0);
    if (auto channel = f.text("Service Channel"))
        m_strServiceChannel = *channel;
    // Only the exact text "UDP_2000" clears the bit; any other channel text sets it.
    m_options.SetGenOption(gen::kTcpServiceChannel, m_strServiceChannel != "UDP_2000");
    // The key text is kept scrambled, as profile passwords are, and is at most 8 characters.
    if (auto key = f.text("EncriptationKey"))
        m_strEncriptationKey = session::crypt::PasswordScrambler().UnscramblePassword(*key);
    m_bEncryption = equalsNoCase(f.text("Encriptation", "no"), "yes");
    if (auto algorithm = f.text("Encryption Algorithm"))
        m_strEncryptionAlgorithm = *algorithm;
    // A key file from the command line replaces the stored name. SaveGeneralCfg tests the same
    // flag so that the stored name stays untouched.
    if (!(m_commandLine && m_commandLine->m_bEncrFileArg))
        m_strEncryptionFile = f.text("Encryption File", "");
    else
        m_strEncryptionFile = m_commandLine->m_strEncrFile;
    m_strOrvexEncrFilePath = f.text("ORVEX Encr_File Path", "/Rbhwt/Cppkcgo:V");
    m_bUseEncrFile = equalsNoCase(f.text("Use Encr_File", "no"), "yes");
    m_bEncryptEncrFile = equalsNoCase(f.text("Encrypt Encr_File", "no"), "yes");
    if (auto work = f.text("WORK_PATH"))
        m_store.m_strWorkPath = *work;
    if (auto qpf = f.text("QPF_PATH"))
        m_store.m_strQpfPath = *qpf;
    if (auto scr = f.text("SCR_PATH"))
        m_store.m_strScrPath = *scr;
    // Kept in milliseconds: a number of minutes too large for that is the largest that fits.
    constexpr uint64_t kMsPerMinute = 60000;
    // The product is formed in 64 bits, then capped at 71582 minutes, which is 4294920000 ms. The
    // cap is a whole number of minutes, so the division in SaveGeneralCfg gives back exactly
    // 71582. A missing key gives 0.
    m_dwKeepAliveMs = uint32_t(std::min<uint64_t>(uint64_t(f.number("KeepAlive").value_or(0)) * kMsPerMinute,
                                                  UINT32_MAX / kMsPerMinute * kMsPerMinute));
    COptionWords::setBits(m_dwConnectFlags, 0x10, equalsNoCase(f.text("Use DNS_Protocol", "no"), "yes"));
}

// The section test matters because LoadGeneralCfg gives many missing keys a fixed value. On a file
// without the section it would, for example, turn encryption off and set the keep-alive time to 0.
void CSettingsModel::LoadGeneralCfgOfFile(const std::string &file)
{
    if (m_store.HasSection("General Cfg", file))
        LoadGeneralCfg(file);
}

void CSettingsModel::LoadGeneralCfgFromProfileFile()
{
    std::string file;
    m_store.GetProfileFile(file);
    LoadGeneralCfgOfFile(file);
}

// Reapplies only what the session profile hook reads; the general, transfer and full-screen
// settings stay as they are.
void CSettingsModel::LoadProfileSectionsFromProfileFile()
{
    std::string file;
    m_store.GetProfileFile(file);
    if (hooks.loadSessionProfile)
        hooks.loadSessionProfile(file);
}

void CSettingsModel::SaveGeneralCfg(const std::string &file)
{
    SettingsIo f(m_store, "General Cfg", file);
    f.writeNumber("Char Pacing", m_wCharPacing);
    // Written from the option bit, not from m_strServiceChannel, so a change made at run time has
    // to reach the bit to be saved.
    f.write("Service Channel", m_options.IsGenOptionOn(gen::kTcpServiceChannel) ? "TCP_2000" : "UDP_2000");
    f.write("EncriptationKey", session::crypt::PasswordScrambler().ScramblePassword(m_strEncriptationKey));
    f.write("Encriptation", m_bEncryption ? "yes" : "no");
    f.write("Encryption Algorithm", m_strEncryptionAlgorithm);
    // A key file named on the command line is for this run only.
    if (!(m_commandLine && m_commandLine->m_bEncrFileArg))
        f.write("Encryption File", m_strEncryptionFile);
    f.write("ORVEX Encr_File Path", m_strOrvexEncrFilePath);
    f.write("Use Encr_File", m_bUseEncrFile ? "yes" : "no");
    f.write("Encrypt Encr_File", m_bEncryptEncrFile ? "yes" : "no");
    f.write("QPF_PATH", m_store.m_strQpfPath);
    f.write("SCR_PATH", m_store.m_strScrPath);
    f.writeNumber("KeepAlive", m_dwKeepAliveMs / 60000u);
    f.write("Use DNS_Protocol", (m_dwConnectFlags & 0x10) ? "yes" : "no");
}

void CSettingsModel::LoadIPPorts(const std::string &file)
{
    SettingsIo f(m_store, "IP Ports", file);
    m_wClassicPort = uint16_t(f.number("Classic_QWS_Port").value_or(3256));
    m_wNdwmPort = uint16_t(f.number("NDWM_QWS_Port").value_or(3299));
    // Only the exact text "Hostgate" selects it; everything else, including a missing key, means
    // "Q-Windows".
    m_bHostgateDefault = f.text("Default Server Port", "Q-Windows") == "Hostgate";
    f.remove("DWM_QWS_Port");
}

void CSettingsModel::SaveIPPorts(const std::string &file)
{
    SettingsIo f(m_store, "IP Ports", file);
    f.writeNumber("Classic_QWS_Port", m_wClassicPort);
    f.writeNumber("NDWM_QWS_Port", m_wNdwmPort);
    f.write("Default Server Port", m_bHostgateDefault ? "Hostgate" : "Q-Windows");
    for (std::string_view gone : {"Hostgate_Port", "Hostvault_Port", "NetDefault_Port"})
        f.remove(gone);
}

void CSettingsModel::LoadMultiMedia(const std::string &file)
{
    SettingsIo f(m_store, "MultiMedia Preferences", file);
    // A reference to the shared option word, so each step below takes effect at once and bits not
    // named here are preserved.
    uint32_t &w = m_options.m_dwMMOptions;
    COptionWords::setBits(w, 0x1, f.text("Objects Support", "MsgBox") == "MsgBox");
    COptionWords::setBits(w, 0x2, equalsNoCase(f.text("New Sound Support", "yes"), "yes"));
    // "Yes" sets, "No" clears, any other text keeps the bit.
    auto threeWay = [&](std::string_view key, uint32_t bit, std::string_view def) {
        const std::string v = f.text(key, def);
        if (equalsNoCase(v, "Yes"))
            w |= bit;
        else if (equalsNoCase(v, "No"))
            w &= ~bit;
    };
    threeWay("Image Support", 0x4, "yes");
    // The empty default is neither "Yes" nor "No", so a missing key leaves the prompt bits as they
    // were, whereas "Image Support" is switched on when missing.
    threeWay("Prompt on Errors", 0x80000000, "");
    threeWay("Prompt on Warnings", 0x10000000, "");
    // These two bits are forced on every load, one on and one off, whatever the file holds.
    w |= 0x20000000;
    w &= ~0x40000000u;
    m_options.m_dwMMOptions2 = f.number("DWM Options2").value_or(0);
}

void CSettingsModel::SaveMultiMedia(const std::string &file)
{
    SettingsIo f(m_store, "MultiMedia Preferences", file);
    const uint32_t w = m_options.m_dwMMOptions;
    f.write("Objects Support", (w & 0x1) ? "MsgBox" : "Complete");
    f.write("New Sound Support", (w & 0x2) ? "yes" : "no");
    f.writeYesNo("Image Support", w & 0x4);
    f.writeYesNo("Prompt on Errors", w & 0x80000000);
    f.writeYesNo("Prompt on Warnings", w & 0x10000000);
}

void CSettingsModel::trace(const char *format, ...) const
{
    if (!m_debug)
        return;
    va_list args;
    va_start(args, format);
    // The text is formatted here first and then handed on as an argument of "%s", so a percent
    // sign in the finished line is not taken as a format again.
    const std::string line = StrVPrintf(format, args);
    va_end(args);
    CDebug::TrzPrintf(*m_debug, "%s", line.c_str());
}

void CSettingsModel::LoadClientSerial(ClientSerial &buf)
{
    std::string key;
    FormSection(key, "Host", m_store.appName());
    trace("\nLoadCLientSerial(): Section='%s'", key.c_str());
    uint8_t bytes[6] = {};
    uint32_t length = sizeof bytes;
    // The value counts only if the read succeeds and the length is still exactly 6 bytes; a
    // shorter entry is treated as absent and the serial is generated instead.
    const bool stored = GetRegistryEntry(key, "New_Client_Serial", bytes, length, HKEY_USERS) && length == sizeof bytes;
    trace("\nGetRegistryEntry(Client_serial)=%s", stored ? "OK" : "Failed");
    if (stored)
        std::copy(std::begin(bytes), std::end(bytes), buf.begin());
    else
        buf = hooks.makeClientSerial();
    std::string text = "\nLoadClientSerial():nClientSerial=";
    for (uint8_t b : buf)
        text += StrPrintf("%02x ", b);
    trace("%s", text.c_str());
}

// Discards a serial changed only in memory, taking the stored one or, failing that, the generated
// one.
void CSettingsModel::ResetClientSerial()
{
    trace("\n(1)ResetClientSerial()-Prior to LoadClientSerial()..");
    LoadClientSerial(m_ClientSerial);
    trace("\n(2)ResetClientSerial()-After LoadClientSerial()");
}

void CSettingsModel::SaveClientSerial(const ClientSerial &buf)
{
    std::string key;
    FormSection(key, "Host", m_store.appName());
    // A serial equal to the generated one is not stored, and an older entry is removed. Later
    // loads then generate it afresh, so it follows whatever the hook returns; only a differing
    // serial is pinned in the registry.
    if (buf == hooks.makeClientSerial())
        RemoveRegistryValue(key, "New_Client_Serial", HKEY_USERS);
    else
        SetRegistryEntry(key, "New_Client_Serial", buf.data(), uint32_t(buf.size()), REG_BINARY, HKEY_USERS);
}

// Memory and registry change together, so a later ResetClientSerial normally returns this same
// value.
void CSettingsModel::SetClientSerial(const ClientSerial &in)
{
    m_ClientSerial = in;
    SaveClientSerial(in);
}

void CSettingsModel::SetMciBadIntervalWarning(bool on, bool store)
{
    m_options.SetExtOption(ext::kMciBadIntervalWarning, on);
    if (store)
        m_store.WriteFrameInfoYesNo("MCI_Bad_Interval_Prompt", true);
}

void CSettingsModel::SetQWindowsPreferred(bool on, bool store)
{
    m_options.SetExtOption(ext::kQWindowsPreferred, on);
    if (store)
        m_store.WriteFrameInfoYesNo("Q-Windows Preferred Prompted", false);
}

} // namespace app
