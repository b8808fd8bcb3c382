// The terminal view and the cycle session of the program; see TerminalSession.h.
#include "app/ui/TerminalSession.h"

#include "app/ui/AppKeyboardHost.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/CycleSession.h"
#include "app/ui/ViewFrameServices.h"

#include "terminal/ui/COrvexwsView.h"

#include <memory>

namespace app::ui {

void InstallTerminalSession(COrvexwsApp &app)
{
    // The view's host lives as long as the factories, which outlive the frame and its view.
    auto host = std::make_shared<AppKeyboardHost>(app);
    // Typed keys take the emulation link's object the application holds at that moment.
    host->setLinkEncryption([&app] { return app.GetEncryptObj(); });
    auto view = std::make_shared<terminal::ui::COrvexwsView *>(nullptr);
    app.viewFactory = [host, view](COrvexwsApp &a) -> QWidget * {
        auto *widget = new terminal::ui::COrvexwsView(*host);
        widget->SetEmulator(a.emulator());
        widget->SetMouseSupport(a.m_model.m_bMouse);
        *view = widget;
        return widget;
    };
    // The frame's services for the view's host commands, made with the frame they serve.
    auto services = std::make_shared<std::unique_ptr<ViewFrameServices>>();
    app.sessionFactory = [host, view, services](COrvexwsApp &a, CMainFrame &frame) -> std::unique_ptr<FrameSession> {
        *services = std::make_unique<ViewFrameServices>(a, frame);
        host->setFrame(&frame);
        if (*view)
            (*view)->SetFrame(services->get());
        const auto &profiles = a.m_commandLine.m_pProfiles;
        auto session = std::make_unique<CycleSession>(a, frame, a.emulator(), *view,
                                                      profiles.empty() ? std::string() : profiles.front());
        CycleSession *raw = session.get();
        a.rearmEmulationSocket = [raw] { raw->RearmEmulationSocket(); };
        return session;
    };
}

} // namespace app::ui
