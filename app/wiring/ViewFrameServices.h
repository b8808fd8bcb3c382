// What the terminal view's host commands get from the main frame and the application: window
// states, disconnection, the user's questions, the folders host files may use, the host's
// feature table, the host character set, the profile's printer and the settings exchange.
#pragma once

#include "terminal/ui/ViewFrame.h"

namespace app::ui {

class COrvexwsApp;
class CMainFrame;

class ViewFrameServices : public terminal::ui::ViewFrame {
public:
    ViewFrameServices(COrvexwsApp &app, CMainFrame &frame) : m_app(app), m_frame(frame) {}

    uint32_t activity() const override;
    void setActivity(uint32_t bits, bool on, std::string_view status, int *cancelFlag) override;
    void setWndState(uint32_t bits, bool on) override;
    void setTopmost(bool on) override;
    void showWindow(terminal::ui::WindowShow how) override;
    bool isMinimised() const override;
    void bringToFront() override;
    bool isActive() const override;
    void enableOtherInstances(bool on) override;
    void enableWindow() override;
    void trackContextMenu(int screenX, int screenY) override;
    bool menuBarHidden() const override;
    void postDisconnect() override;
    void postHostDisconnect() override;
    void setHostTitle(std::string_view title) override;
    void setHostAccount(std::string_view account, std::string_view program, uint16_t number) override;
    std::string serverName() const override;
    bool unattended() const override;
    bool askToRun(const terminal::ExecRequest &request) override;
    bool askSettingsExchange(bool import, const std::filesystem::path &file, bool overwrite) override;
    terminal::ui::HostFolders folders() const override;
    std::optional<terminal::ui::ScreenFile> screenFile() const override;
    void showMessage(unsigned id, std::string_view argument) override;
    void showStatus(std::string_view text) override;
    // Host text through the host-to-ANSI tables, as UTF-8 for the names and commands it holds.
    std::string textFromHost(std::string_view text) const override;
    bool isItemAllowed(unsigned item) const override;
    bool transferPermitted(int direction) const override;
    // The printer's name ("*" first when the profile prints there only); empty without a
    // printer number in the profile.
    std::string printerNameAnswer() const override;
    // By the session's server version, the user warned once of a feature the server lacks;
    // false without a session.
    bool featureSupported(unsigned featureId, std::string_view description) override;
    void warnUnsupported(std::string_view caption, std::string_view description, uint16_t version) override;
    // The profile's printer values (printer, class, Windows-only class, page and line length,
    // Windows only) and the printer's name; false or none without a profile.
    bool setSlavePrinter(const terminal::ui::SlavePrinter &settings) override;
    std::optional<terminal::ui::SlavePrinter> slavePrinter() const override;
    // Through the one settings file code of the Export and Import commands.
    bool exportSettings(const std::filesystem::path &file, uint16_t what) override;
    std::optional<uint16_t> importSettings(const std::filesystem::path &file, uint16_t what) override;

private:
    COrvexwsApp &m_app;
    CMainFrame &m_frame;
};

} // namespace app::ui
