// The preferences and display edits: what their dialogs are shown, and each change the user
// made applied with the notification the main frame and the terminal view act on.
#include "session/profile/CProfile.h"
#include "session/profile/ProfileShell.h"

#include "session/profile/ProfilePassword.h"

#include <cstdlib>

namespace session::profile {

namespace {

std::string decimal(unsigned value) { return std::to_string(value); }

// A dialog's number field: its leading decimal number, 0 when it holds none.
uint16_t fieldNumber(const std::string &text) { return uint16_t(std::strtoul(text.c_str(), nullptr, 10)); }

// take(differs, code, apply): applies an edited value that differs from what the dialog
// showed, marks the profile changed with the value's code and records that something changed.
template <class Mark> auto changeTaker(bool &changed, Mark mark)
{
    return [&changed, mark](bool differs, unsigned code, auto &&apply) {
        if (!differs)
            return;
        apply();
        mark(code);
        changed = true;
    };
}

// Two fonts differ for the terminal when their size, character set or face differs.
bool fontDiffers(const LogFont &a, const LogFont &b)
{
    return std::abs(a.height) != std::abs(b.height) || a.charSet != b.charSet || a.faceName != b.faceName;
}

// Lets the user edit a copy of the values; applies them only when the dialog is confirmed.
template <typename Values, typename Apply>
bool editValues(const Values &shown, const EditDialog<Values> &dialog, Apply apply)
{
    Values edited = shown;
    if (!dialog(edited))
        return false;
    apply(shown, edited);
    return true;
}

} // namespace

PreferenceValues CProfile::PreferencesForDialog() const
{
    const AppValues &app = shell().app;
    PreferenceValues v;
    v.autoDisconnect = m_bAutoDisconnect;
    v.lightMode = m_radiokeys;
    v.capsOn = m_bCapsOn;
    v.numOn = m_bNumOn;
    v.serverKind = m_bySrvKind;
    v.serverMode = m_bySrvFlags;
    v.exitWithoutDisconnect = app.genFlags & gen::kExitWoutDisconnect;
    v.exitOnDisconnect = m_bExitOnDiscon;
    v.safeDisconnection = app.safeDisconnection;
    const bool ownAccount = !m_strProfileFile.empty() || m_bAccountFixed || !m_strAccount.empty();
    v.account = ownAccount ? m_strAccount : m_strHostAccount;
    v.loggedInAccount = m_strHostAccount;
    // A profile without a file, or without stored connection values, shows the live ones.
    if (m_strProfileFile.empty() || (m_profileip.empty() && m_wFileComPort == 0)) {
        v.server = m_server;
        v.address = m_ip;
        v.port = m_wIPPort;
        v.comPort = m_nCom;
    } else {
        v.server = m_profileserver;
        v.address = m_profileip;
        v.port = m_wFileIPPort;
        v.comPort = m_wFileComPort;
    }
    v.password = TypedPassword(m_strPassword);
    v.printerNumber = m_wPrtNum ? decimal(m_wPrtNum) : std::string();
    v.printerClass = decimal(m_wPrtClass);
    v.pageLength = decimal(m_wPageLen);
    v.lineLength = decimal(m_wLineLen);
    v.winOnly = m_bWinOnly;
    v.winOnlyPrinterClass = decimal(m_wWinOnlyPrtClass);
    if (m_pDialEntry)
        v.dialEntry = *m_pDialEntry;
    v.modem = m_bModem;
    v.phoneBook = m_strPhoneBook;
    return v;
}

bool CProfile::EditPreferences(const EditDialog<PreferenceValues> &dialog)
{
    return editValues(PreferencesForDialog(), dialog,
                      [this](const auto &shown, const auto &edited) { ApplyPreferences(shown, edited); });
}

void CProfile::ApplyPreferences(const PreferenceValues &shown, const PreferenceValues &v)
{
    AppValues &app = shell().app;
    m_bPrefsEdited = 1;
    bool changed = false;
    auto take = changeTaker(changed, [this](unsigned code) { markChanged(code); });
    take(v.modem != shown.modem, change::kConnection, [&] { m_bModem = v.modem; });
    take(v.dialEntry != shown.dialEntry, change::kConnection, [&] {
        m_pDialEntry = v.dialEntry ? std::make_unique<DialEntry>(*v.dialEntry) : nullptr;
    });
    take(v.phoneBook != shown.phoneBook, change::kConnection, [&] { m_strPhoneBook = v.phoneBook; });
    take(v.exitWithoutDisconnect != shown.exitWithoutDisconnect, change::kExitWoutDisconnect, [&] {
        app.genFlags = v.exitWithoutDisconnect ? app.genFlags | gen::kExitWoutDisconnect
                                               : app.genFlags & ~gen::kExitWoutDisconnect;
    });
    take(v.safeDisconnection != shown.safeDisconnection, change::kSafeDisconnection,
         [&] { app.safeDisconnection = v.safeDisconnection; });
    take(v.winOnlyPrinterClass != shown.winOnlyPrinterClass, change::kPrinter,
         [&] { m_wWinOnlyPrtClass = fieldNumber(v.winOnlyPrinterClass); });
    take(v.winOnly != shown.winOnly, change::kPrinter, [&] { m_bWinOnly = v.winOnly; });
    take(v.exitOnDisconnect != shown.exitOnDisconnect, change::kExitOnDiscon,
         [&] { m_bExitOnDiscon = v.exitOnDisconnect; });
    take(v.autoDisconnect != shown.autoDisconnect, change::kPrinter, [&] { m_bAutoDisconnect = v.autoDisconnect; });
    take(!v.account.empty() && v.account != shown.account, change::kAccount, [&] {
        m_bAccountFixed = 1;
        m_strAccount = v.account;
    });
    take(v.lightMode != shown.lightMode || v.capsOn != shown.capsOn || v.numOn != shown.numOn, change::kLights, [&] {
        m_radiokeys = v.lightMode;
        m_bCapsOn = v.capsOn;
        m_bNumOn = v.numOn;
    });
    const bool connectionDiffers = !equalsNoCase(v.server, shown.server) || !equalsNoCase(v.address, shown.address)
                                   || v.port != shown.port || v.comPort != shown.comPort
                                   || v.serverKind != shown.serverKind || v.serverMode != shown.serverMode;
    take(connectionDiffers, change::kConnection, [&] {
        m_profileserver = v.server;
        m_profileip = v.address;
        m_wFileIPPort = v.port;
        m_wFileComPort = v.comPort;
        m_bySrvKind = v.serverKind;
        m_bySrvFlags = v.serverMode;
        // A running session keeps its own until it ends.
        if (!shell().isConnected()) {
            m_server = v.server;
            m_ip = v.address;
            m_wIPPort = v.port;
            m_nCom = v.comPort;
        }
    });
    take(v.password != shown.password, change::kPassword,
         [&] { m_strPassword = StoredPassword(v.password); });
    take(v.printerNumber != shown.printerNumber, change::kPrinter, [&] { m_wPrtNum = fieldNumber(v.printerNumber); });
    take(v.printerClass != shown.printerClass, change::kPrinter, [&] { m_wPrtClass = fieldNumber(v.printerClass); });
    take(v.pageLength != shown.pageLength, change::kPrinter, [&] { m_wPageLen = fieldNumber(v.pageLength); });
    take(v.lineLength != shown.lineLength, change::kPrinter, [&] { m_wLineLen = fieldNumber(v.lineLength); });
    if (changed)
        WriteTempProfile(false);
}

DisplayValues CProfile::DisplayForDialog()
{
    const ProfileShell &sh = shell();
    if (auto size = sh.viewScreenSize()) {
        m_nCols = size->first;
        m_nRows = size->second;
    }
    DisplayValues v;
    v.font = m_lfFont;
    v.cols = m_nCols;
    v.rows = m_nRows;
    v.modeDisplay = !m_bHideModeDisplay;
    v.coupleH = m_bCoupleH;
    v.coupleV = m_bCoupleV;
    v.fontAdjust = m_bFontAdjust;
    v.blockMode = m_bBlockMode;
    v.titleMode = m_nTitleMode;
    v.fixedTitle = m_strFixedTitle;
    v.terminalClass = m_nTermClass;
    v.semiGraphicsMapping = sh.app.genFlags & gen::kSemiGrMapping;
    v.controlsMapping = sh.app.genFlags & gen::kControlsMapping;
    return v;
}

bool CProfile::EditDisplay(const EditDialog<DisplayValues> &dialog)
{
    return editValues(DisplayForDialog(), dialog,
                      [this](const auto &shown, const auto &edited) { ApplyDisplay(shown, edited); });
}

void CProfile::ApplyDisplay(const DisplayValues &shown, const DisplayValues &v)
{
    ProfileShell &sh = shell();
    const bool fontChanged = fontDiffers(v.font, shown.font);
    const bool sizeChanged = v.cols != shown.cols || v.rows != shown.rows;
    if (sh.app.fullScreen && (fontChanged || sizeChanged))
        sh.fullScreenResize();

    bool changed = false;
    auto take = changeTaker(changed, [this](unsigned code) { markChanged(code); });
    take(v.blockMode != shown.blockMode, change::kBlockMode, [&] { m_bBlockMode = v.blockMode; });
    take(v.titleMode != shown.titleMode || v.fixedTitle != shown.fixedTitle, change::kTitle, [&] {
        m_nTitleMode = v.titleMode;
        m_strFixedTitle = v.fixedTitle;
    });
    const bool mappingChanged =
        v.semiGraphicsMapping != shown.semiGraphicsMapping || v.controlsMapping != shown.controlsMapping;
    take(fontChanged || mappingChanged, change::kFont, [&] {
        m_lfFont = v.font;
        uint32_t &flags = sh.app.genFlags;
        flags = v.semiGraphicsMapping ? flags | gen::kSemiGrMapping : flags & ~gen::kSemiGrMapping;
        flags = v.controlsMapping ? flags | gen::kControlsMapping : flags & ~gen::kControlsMapping;
    });
    take(sizeChanged, change::kScreenSize, [&] {
        m_nCols = v.cols;
        m_nRows = v.rows;
    });
    take(v.modeDisplay != shown.modeDisplay, change::kModeDisplay, [&] { m_bHideModeDisplay = !v.modeDisplay; });
    take(v.coupleH != shown.coupleH || v.coupleV != shown.coupleV, change::kCoupling, [&] {
        m_bCoupleH = v.coupleH ? 1 : 0;
        m_bCoupleV = v.coupleV ? 2 : 0;
    });
    take(v.terminalClass != shown.terminalClass, change::kTermClass, [&] { m_nTermClass = v.terminalClass; });
    if (changed)
        WriteTempProfile(false);
    if (sh.app.fullScreen && (fontChanged || sizeChanged))
        sh.fitToView();
    if (v.fontAdjust != shown.fontAdjust) {
        m_bFontAdjust = v.fontAdjust;
        markChanged(change::kFontAdjust);
    } else if (changed) {
        sh.applyDisplayMode();
    }
}

} // namespace session::profile
