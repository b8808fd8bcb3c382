// The main frame's commands that open the settings dialogs: the session profile's display,
// connection preferences and special keys, the preferences sheet, and the registry settings file.
#include "app/frame/CMainFrame.h"

#include "shell/COrvexwsAppCore.h"
#include "app/settings/CAppLookDlg.h"
#include "app/settings/CDisplayDialog.h"
#include "app/settings/CIERegDlg.h"
#include "app/settings/CMiscelaneous.h"
#include "app/frame/COrvexwsApp.h"
#include "app/settings/CPreferencesDialog.h"
#include "app/printing/ProgramPrinterTest.h"
#include "app/base/FrameIds.h"
#include "app/base/FrameSession.h"
#include "app/settings/RegistrySettingsFile.h"
#include "app/settings/SettingsStrings.h"
#include "app/peripherals/ProgramCacheNotices.h"
#include "app/peripherals/SessionHostFiles.h"

#include "hostfiles/CDwmCache.h"
#include "session/CPacket.h"

#include "platform/messagequeue.h"
#include "session/profile/CProfile.h"
#include "shell/ui/CKeysDialog.h"

namespace app::ui {

namespace {

// The registry file of the last export or import of this run.
std::string g_regFileName;

// What WM_PROFILECHANGE tells after the preferences sheet and after a settings import.
constexpr platform::WParam kPreferencesChanged = 14, kSettingsImported = 13;

// The service connection, which carries the session's file requests, hides what it carries.
bool serviceLinkEncrypted()
{
    // Without a service socket to ask about, the link counts as not encrypted: a null pointer
    // gives false, the same as a link that is not encrypting.
    const session::crypt::CSimpleEncript *link = session::CPacket::GetEncrSocket(session::CPacket::serviceSocket());
    return link && link->IsEncrypting();
}

} // namespace

// Gathers what the preferences sheet's encryption page needs from the running session. The link's
// state is read once, while the page is built; the copy function looks at m_session each time it
// runs. It captures the frame itself, so the page must not outlive the frame.
connection::ui::EncrCfgSession CMainFrame::EncryptionPageSession()
{
    connection::ui::EncrCfgSession page;
    // The order of the tests matters: the service link is asked about only once there is a session
    // and it is connected, so a page opened offline gets false.
    page.encryptedLink = m_session && IsConnected() && serviceLinkEncrypted();
    page.copyToHost = [this](const std::string &local, const std::string &host) {
        // Asks for the link values when they are wanted instead of keeping a copy. A session that
        // ended while the sheet was open then yields no values, not stale ones.
        const auto linkOf = [this]() -> std::optional<transfer::FtxLink> {
            return m_session ? m_session->FtxLinkValues() : std::nullopt;
        };
        SessionHostFiles transfer(linkOf);
        ProgramCacheNotices notices;
        // The key goes byte for byte, as the host reads it.
        remotegui::CDwmCache cache(transfer, notices, -1, 0, false);
        return cache.TransferFile(local, host, remotegui::TransferDirection::PcToHost, nullptr);
    };
    return page;
}

// The dialog edits the values that EditDisplay hands to the callback. They are overwritten only
// after OK, and the returned bool tells the session whether that happened; a cancel leaves them as
// they came.
void CMainFrame::OnDisplay()
{
    if (!m_session)
        return; // greyed without a session
    m_session->EditDisplay([this](session::profile::DisplayValues &values) {
        // Stays empty while the frame is connected, so the display dialog then gets no function
        // for opening the look dialog.
        std::function<void()> openLook;
        if (!m_bConnected)
            openLook = [this] {
                CAppLookDlg look(m_app.m_settings, true, this);
                look.DoModal();
            };
        CDisplayDialog dialog(m_app, values, this, openLook);
        if (dialog.DoModal() != IDOK)
            return false;
        values = dialog.values();
        return true;
    });
    // Runs after a cancel too, since the callback's answer is not looked at here.
    UpdateTitle();
}

// Same pattern as OnDisplay: the dialog works on values the session lends, and true goes back only
// after OK has copied the dialog's values over them. The extra functions let the dialog reach the
// preferences sheet, the printers and the phone book without knowing the frame.
void CMainFrame::OnProfilePreferences()
{
    if (!m_session)
        return; // greyed without a session
    COrvexwsApp *program = theApp();
    const std::string printer = program ? program->printers().GetPrinterName() : std::string();
    // The printer name is captured by reference and lives in this method, so the callback has to
    // run before EditPreferences returns.
    m_session->EditPreferences([this, program, &printer](session::profile::PreferenceValues &values) {
        std::function<void()> preferences;
        // An empty function stands for a command that is not allowed. Otherwise the preferences
        // sheet opens on its advanced page, on top of this dialog, which is still running.
        if (IsItemAllowed(cmd::kPreferences))
            preferences = [this] { OnPreferences(CMiscelaneous::kAdvanced); };
        std::function<void(const std::string &)> testPrinter;
        std::function<std::string()> printerSetup;
        // Both printer functions need the application object; without one they stay empty and the
        // printer name above is empty as well.
        if (program) {
            testPrinter = [this, program](const std::string &tested) { RunPrinterTestDialog(program->printerList(), program->runPrinterTest, tested, this); };
            // Returns the printer name as it stands after the setup dialog, whether or not the
            // user changed it there.
            printerSetup = [program] {
                program->printers().OnFilePrintSetup();
                return program->printers().GetPrinterName();
            };
        }
        using session::profile::DialEntry;
        CPreferencesDialog::PickDialEntry pickDialEntry = [this](const std::optional<DialEntry> &entry,
                                                                 const std::string &phoneBook) {
            // An absent entry becomes a null pointer. The session is tested again because this
            // runs from inside the modal dialog, long after the check at the top of the method.
            return m_session ? m_session->PickDialEntry(entry ? &*entry : nullptr, phoneBook) : std::nullopt;
        };
        CPreferencesDialog dialog(values, printer, preferences, this, testPrinter, printerSetup, pickDialEntry);
        if (dialog.DoModal() != IDOK)
            return false;
        values = dialog.values();
        return true;
    });
    UpdateTitle();
}

void CMainFrame::OnSpecialKeys()
{
    session::profile::CProfile *profile = m_session ? m_session->Profile() : nullptr;
    if (!profile)
        return; // greyed without a session
    // The dialog's rows are the positions in the profile's lists of keys and modifiers.
    profile->EditSpecialKeys([this](session::profile::SpecialKeyValues &v) {
        CKeysDialog dialog(this);
        dialog.m_nFunctionKey = v.keyIndex;
        dialog.m_nFirstModifier = v.mod1Index;
        dialog.m_nSecondModifier = v.mod2Index;
        dialog.m_bAltKey = v.altKey;
        dialog.m_bF1Key = v.f1Key;
        dialog.m_bPrintScreenKey = v.prtScKey;
        if (dialog.DoModal() != IDOK)
            return false;
        // The braces fill the struct by position: the three flags first, then the key's index,
        // then the two modifiers' indexes. Reordering the fields of SpecialKeyValues would
        // silently mix up values of the same type.
        v = {dialog.m_bAltKey != 0,  dialog.m_bF1Key != 0,          dialog.m_bPrintScreenKey != 0,
             dialog.m_nFunctionKey, dialog.m_nFirstModifier, dialog.m_nSecondModifier};
        return true;
    });
}

// Runs the sheet on the given page, with the session's profile or a null one when there is no
// session. Connection state goes in as a function, so the sheet can ask for it at any moment while
// it is open.
void CMainFrame::OnPreferences(int page)
{
    CMiscelaneous sheet(ids::kPreferencesCaption, m_app, this, page, m_session ? m_session->Profile() : nullptr,
                        [this] { return IsConnected(); }, EncryptionPageSession());
    // OK alone is not enough: with nothing changed there is nothing to announce. The session is
    // tested after the sheet closes, as it may have ended meanwhile.
    if (sheet.DoModal() != IDOK || !sheet.m_bChanged || !m_session)
        return;
    m_session->MarkChanged();
    // Posted, not called, so the change is handled from the message loop once this command has
    // returned.
    platform::postMessage(id(), wm::WM_PROFILECHANGE, kPreferencesChanged);
}

// Takes a bit mask of the imported parts. Menu and devices together, for example, reload the menu,
// then the general settings and the printer settings, and end with the message to the view; the
// menu alone stops after the first step.
void CMainFrame::ReloadImportedSettings(uint16_t parts)
{
    if (parts & regparts::kMenu)
        ReloadMenu();
    // Compares the whole mask, not one bit: only an import of the menu and nothing else may skip
    // the rest.
    if (parts == regparts::kMenu)
        return;
    m_app.m_model.LoadGeneralSettings(m_app.m_settings.m_strCfgIniPath);
    if ((parts & regparts::kDevices) && m_app.m_model.hooks.loadPrinterSettings)
        m_app.m_model.hooks.loadPrinterSettings(m_app.m_settings.m_strCfgIniPath);
    // The view takes the imported settings.
    platform::postMessage(id(), wm::WM_PROFILECHANGE, kSettingsImported);
}

// Direction 1 imports; every other value exports.
void CMainFrame::RunRegistryDialog(int direction)
{
    CIERegDlg dialog(g_regFileName, direction == 1 ? CIERegDlg::kImport : CIERegDlg::kExport, this);
    if (dialog.DoModal() != IDOK)
        return;
    // Kept before the work is done, so the next dialog starts with this name even when the import
    // or export fails.
    g_regFileName = dialog.GetFileName();
    const uint16_t flags = dialog.flags();
    bool done = false;
    if (direction == 1) {
        done = ImportRegFile(g_regFileName, flags, nullptr, m_app.m_settings.appName(),
                             [this](uint16_t parts) { ReloadImportedSettings(parts); });
    } else {
        done = ExportRegFile(g_regFileName, flags, false, m_app.m_settings.appName());
    }
    if (done)
        ReportRegFileResult(g_regFileName, direction, flags);
}

} // namespace app::ui
