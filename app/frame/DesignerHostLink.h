// The designer's host through the main frame: commands on the host as run requests of the
// session, files sent over the session's transfer, and the live remote-GUI executor whose
// local creators make a test run's form.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "designer/ui/DesignerHost.h"

namespace remotegui {
class CDwm;
class DwmLocalCreators;
} // namespace remotegui

namespace app::ui {

class CMainFrame;

class DesignerHostLink final : public designer::ui::DesignerHost {
public:
    explicit DesignerHostLink(CMainFrame &frame);
    ~DesignerHostLink() override;

    bool Connected() const override;
    bool CanSend() const override;
    int RunOnHost(const std::string &command, std::string &error) override;
    bool SendFile(const std::string &localPath, const std::string &hostName) override;
    designer::LocalCreators *LiveCreators(bool preview) override;
    void WatchLiveForm(designer::LocalCreators &creators, int window, std::function<void()> ended) override;
    void CloseLiveForm(int window) override;

private:
    class CloseWatch;
    // The creators of an executor, made again when the executor changes.
    struct Creators {
        remotegui::CDwm *of = nullptr;
        std::unique_ptr<remotegui::DwmLocalCreators> creators;
        remotegui::DwmLocalCreators *For(remotegui::CDwm *dwm);
    };

    CMainFrame &m_frame;
    Creators m_live, m_preview;
    // The creators and executor of the form that runs.
    remotegui::DwmLocalCreators *m_running = nullptr;
    remotegui::CDwm *m_runningOn = nullptr;
    QPointer<QObject> m_watch;
};

} // namespace app::ui
