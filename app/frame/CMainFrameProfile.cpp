// The main frame's profile commands: a new profile, a profile file opened here or in a new
// instance, the profile closed, and the program's settings and the profile back to their
// defaults; the profile's colour dialog and font steps.
#include "app/frame/CMainFrame.h"
#include "app/widgets/CWaitWnd.h"

#include "shell/COrvexwsAppCore.h"
#include "shell/ProgramLaunch.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "shell/ui/CFileDlg.h"
#include "shell/ui/DialogStrings.h"
#include "app/base/FrameSession.h"
#include "app/frame/FrameStrings.h"
#include "app/frame/StatusTexts.h"

#include "platform/messagequeue.h"
#include "platform/resources.h"
#include "session/profile/CProfile.h"
#include "session/profile/ProfileShell.h"
#include "terminal/TerminalColors.h"
#include "terminal/ui/COrvexwsView.h"
#include "terminal/ui/CWSColorDialog.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace app::ui {

namespace {

namespace res = platform::resources;

QString resQText(unsigned id)
{
    const std::string_view text = res::text(id);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<std::string> chooseProfileDialog(QWidget *parent, const std::string &folder)
{
    RegisterDialogStrings();
    CFileDlg dialog(true, "qpf", {}, std::string(res::text(ids::kProfileFilter)), 0, parent);
    dialog.setWindowTitle(resQText(ids::kProfileOpenTitle));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!folder.empty())
        dialog.setDirectory(QString::fromStdString(folder));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetPathName();
}

} // namespace

int CMainFrame::launch(const std::vector<std::string> &argv)
{
    return launchProgram ? launchProgram(argv) : LaunchArgv(argv);
}

void CMainFrame::OnProfileNew()
{
    m_app.m_model.SaveSettings(false, false);
    // The frame always holds a profile: a new one is a new instance without a profile.
    launch({ProgramFile()});
}

void CMainFrame::OnProfileOpen()
{
    const std::optional<std::string> chosen = askProfileToOpen
                                                  ? askProfileToOpen()
                                                  : chooseProfileDialog(this, m_app.m_settings.m_strQpfPath);
    if (!chosen || chosen->empty())
        return;
    const std::string &path = *chosen;
    session::profile::CProfile *profile = m_session ? m_session->Profile() : nullptr;
    bool here = profile && profile->m_strProfileFile.empty() && !m_bConnected;
    if (here && profile->m_bModified)
        here = QWSMessageBox(fillText(res::text(ids::kAskOpenOverChanged), {path}), msgbox::kYesNo | msgbox::kIconQuestion) !=
               msgbox::kIdYes;
    if (!here) {
        launch({ProgramFile(), path});
        return;
    }
    OpenProfileHere(*profile, path);
}

void CMainFrame::OpenProfileHere(session::profile::CProfile &profile, const std::string &path)
{
    if (CInstanceBlock::SameProfile(path, profile.m_strProfileFile))
        return;
    m_app.m_instances.LoadInstanceBlock();
    if (const uint32_t other = m_app.m_instances.FindInstanceByProfile(path); other != 0 && other != m_app.m_nwin) {
        if (m_app.m_commandLine.m_post)
            m_app.m_commandLine.m_post(other, wm::WM_OPENPROFILE, 1, 0);
        DoClose();
        return;
    }
    if (m_bFullScreenOn)
        ExitFullScreen();
    std::string resolved;
    if (!profile.LoadFromFile(path, resolved)) {
        QWSMessageBox(fillText(res::text(ids::kProfileNotOpened), {path}), msgbox::kOk | msgbox::kIconExclamation);
        return;
    }
    applyBarSet();
    profile.m_strFrameName.clear();
    if (m_terminalView)
        m_terminalView->ResizeScreen(profile.m_nCols, profile.m_nRows, true);
    UpdateInstanceEntry(profile.m_strProfileFile, std::nullopt, profile.m_ip, profile.m_wIPPort, std::nullopt);
    setPane(pane::kProfile, ProfilePaneText(profile.m_strProfileFile));
    UpdateTitle();
    ReloadMenu();
    m_session->StartUp();
}

void CMainFrame::OnProfileSave()
{
    session::profile::CProfile *profile = m_session ? m_session->Profile() : nullptr;
    if (!profile || profile->m_strProfileFile.empty()) {
        OnProfileSaveAs();
        return;
    }
    if (!profile->SaveToFile(true, {}))
        QWSMessageBox(fillText(res::text(ids::kProfileNotSaved), {profile->m_strProfileFile}), msgbox::kOk);
    ReloadMenu();
}

void CMainFrame::OnProfileClose()
{
    OnResetDefaults(false);
    if (m_bConnected)
        OnDisconnect();
}

void CMainFrame::OnResetDefaults(bool ask)
{
    if (ask && QWSMessageBox(ids::kAskResetDefaults, msgbox::kYesNo | msgbox::kIconQuestion) != msgbox::kIdYes)
        return;
    if (m_bFullScreenOn)
        ExitFullScreen();
    m_app.m_model.SetDefaults();
    applyBarSet();
    checkSaveChoice(m_app.m_model.m_wSaveOnExit);
    ReloadMenu();
    if (session::profile::CProfile *profile = m_session ? m_session->Profile() : nullptr)
        profile->ResetToDefaults();
    ReloadMenu();
}

void CMainFrame::OnColors()
{
    if (!m_terminalView)
        return;
    // The check box is the monochrome mode, which takes the attribute colours with it.
    constexpr uint32_t colourMode = gen::kMonochromeMode | gen::kAttrMappingMode;
    terminal::ui::CWSColorDialog dialog(
        *m_terminalView, m_app.IsGenOptionOn(gen::kMonochromeMode),
        [this](bool attributes) { m_app.SetGenOption(colourMode, attributes); }, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (session::profile::CProfile *profile = m_session ? m_session->Profile() : nullptr) {
        const terminal::TerminalColorTables &tables = terminal::TerminalColorTables::process();
        profile->ApplyTerminalColors(tables.palette, tables.attrFore, tables.attrBack,
                                      session::profile::shell().app.genFlags);
    }
    platform::postMessage(id(), wm::WM_PROFILECHANGE, 0);
}

void CMainFrame::OnFontStep(bool larger)
{
    // A font that follows the window would undo the step: the step starts from the font shown
    // and the font stops following the window, which the status bar says.
    const bool fitted = m_terminalView && m_terminalView->fontFollowsWindow();
    std::optional<terminal::LogFont> stepped;
    terminal::LogFont from;
    if (m_terminalView) {
        from = fitted ? m_terminalView->shownFont() : m_terminalView->profileFont();
        // One unit of height, never down to nothing; the width keeps the shape of the font.
        if (from.height != 0 && (larger || (from.height != 1 && from.height != -1))) {
            if (from != m_steppedFont)
                m_stepWidthPerHeight = from.width > 0 ? double(from.width) / std::abs(from.height) : 0;
            terminal::LogFont font = from;
            terminal::ShrinkFontHeight(font, larger ? -1 : 1);
            if (m_stepWidthPerHeight > 0)
                font.width = std::max(1, int(std::lround(m_stepWidthPerHeight * std::abs(font.height))));
            stepped = m_steppedFont = font;
        }
    }
    if (stepped) {
        m_terminalView->ApplyFont(*stepped, false);
        // The cursor's row stays in sight: the frame grows, inside the work area, to hold the
        // whole screen; what the work area cannot hold, the view shows around the cursor.
        GrowToHoldView();
    }
    if (session::profile::CProfile *profile = m_session ? m_session->Profile() : nullptr) {
        if (stepped)
            profile->TakeShownFontStep(from.height, stepped->width);
        if (larger)
            profile->IncreaseFontHeight(true);
        else
            profile->DecreaseFontHeight(true);
    }
    if (!stepped)
        return;
    if (fitted)
        SetStatusText("The font no longer follows the window size; Options > Display makes it follow again.");
    RecalcLayout();
}

} // namespace app::ui
