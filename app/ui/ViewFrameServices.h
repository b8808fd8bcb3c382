// What the terminal view's host commands get from the main frame and the application: window
// states, disconnection, the user's questions, the folders host files may use and the host's
// feature table. Answers the program cannot give yet (the host character set, printer settings,
// settings exchange) are refusals, so the host hears "not done" rather than a false success.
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
    void trackContextMenu(int screenX, int screenY) override;
    bool menuBarHidden() const override;
    void postDisconnect() override;
    void setHostTitle(std::string_view title) override;
    void setHostAccount(std::string_view account, std::string_view program, uint16_t number) override;
    std::string serverName() const override;
    bool unattended() const override;
    bool askToRun(const terminal::ExecRequest &request) override;
    bool askSettingsExchange(bool import, const std::filesystem::path &file, bool overwrite) override;
    terminal::ui::HostFolders folders() const override;
    std::optional<terminal::ui::ScreenFile> screenFile() const override;
    void showMessage(unsigned id, std::string_view argument) override;
    std::string textFromHost(std::string_view text) const override { return std::string(text); }
    bool isItemAllowed(unsigned item) const override;
    bool transferPermitted(int direction) const override;
    std::string printerNameAnswer() const override { return {}; }
    // By the session's server version; false without a session.
    bool featureSupported(unsigned featureId, std::string_view description) override;
    void warnUnsupported(std::string_view caption, std::string_view description, uint16_t version) override;
    bool setSlavePrinter(const terminal::ui::SlavePrinter &) override { return false; }
    std::optional<terminal::ui::SlavePrinter> slavePrinter() const override { return std::nullopt; }
    bool exportSettings(const std::filesystem::path &, uint16_t) override { return false; }
    std::optional<uint16_t> importSettings(const std::filesystem::path &, uint16_t) override { return std::nullopt; }

private:
    COrvexwsApp &m_app;
    CMainFrame &m_frame;
};

} // namespace app::ui
