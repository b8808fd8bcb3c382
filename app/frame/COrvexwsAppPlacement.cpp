// The application object's printer selection and the main frame's placement in the settings:
// what the settings model saves and loads through its hooks, and the restore at start.
#include "app/frame/COrvexwsApp.h"

#include "app/frame/CMainFrame.h"
#include "app/base/FrameIds.h"
#include "app/frame/FramePlacement.h"
#include "app/base/FrameSession.h"

#include "platform/messagequeue.h"

namespace app::ui {

namespace {

// WM_PROFILECHANGE code of a print set-up that changed the printer.
constexpr platform::WParam kPrinterChanged = 133;

} // namespace

void COrvexwsApp::SetPrinterList(std::unique_ptr<PrinterList> list)
{
    m_printers.reset();
    m_printerList = std::move(list);
    m_printers = std::make_unique<PrinterSelection>(m_settings, *m_printerList, m_model.m_bBinaryPrtDriver);
    m_printers->hooks.hasMainWindow = [this] { return m_frame != nullptr; };
    m_printers->hooks.setupChanged = [this] {
        if (!m_frame)
            return;
        if (FrameSession *session = m_frame->session())
            session->MarkChanged();
        platform::sendMessage(m_frame->id(), wm::WM_PROFILECHANGE, kPrinterChanged);
    };
    m_printers->hooks.setTitle = [this](const std::string &title) {
        if (m_frame)
            m_frame->setWindowTitle(QString::fromStdString(title));
    };
    m_model.hooks.loadPrinterSettings = [this](const std::string &file) { m_printers->LoadPrinterSettings(file); };
    m_model.hooks.savePrinterSettings = [this](const std::string &file, bool withExtras) {
        m_printers->SavePrinterSettings(file, withExtras);
    };
    m_model.hooks.saveFramePlacement = [this](const std::string &file) { SaveFramePlacement(file); };
}

void COrvexwsApp::LoadPrinterSettingsFromProfileFile()
{
    std::string file;
    m_settings.GetProfileFile(file);
    m_printers->LoadPrinterSettings(file);
}

void COrvexwsApp::SaveFramePlacement(const std::string &file)
{
    if (m_frame)
        ui::SaveFramePlacement(m_settings, *m_frame, file);
}

void COrvexwsApp::SaveFramePlacementEverywhere()
{
    if (!m_frame)
        return;
    // A new instance cascades from the stored placement by its own number: what is stored is
    // this window's place less its own steps, so the new one stands its steps from here.
    const WindowPlacement base = CascadeBase(CurrentPlacement(*m_frame), m_nwin);
    SaveWindowPos(m_settings, base, m_settings.m_strCfgIniWritePath);
    if (m_frame->session() && !m_frame->session()->ProfileFile().empty())
        SaveWindowPos(m_settings, base, m_frame->session()->ProfileFile());
}

void COrvexwsApp::RestoreWindowPlacement()
{
    if (!m_frame)
        return;
    RestoreInputs in;
    in.profileFile = m_frame->session() ? m_frame->session()->ProfileFile() : std::string();
    in.cfgIniPath = m_settings.m_strCfgIniPath;
    in.fullScreen = m_model.m_bFullScreen;
    in.instance = m_nwin;
    in.screen = PrimaryScreen();
    ui::RestoreWindowPlacement(m_settings, in, [this](const WindowPlacement &wp) { return ApplyPlacement(*m_frame, wp); });
}

} // namespace app::ui
