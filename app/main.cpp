// orvexws: the work station program. Start-up, message loop and exit are the application
// object's; a start that fails ends with its code and a message on the error output.
#include "shell/TerminationSignals.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/FrameIds.h"
#include "app/ui/TerminalSession.h"

#include "platform/messagequeue.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    // Sound and video play through Qt's FFmpeg backend, as the media code is tested: the
    // GStreamer one crashes making a player where GStreamer's base plugins are not installed.
    // A backend the user names stays.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication qt(argc, argv);
    QApplication::setApplicationName("orvexws");
    std::vector<std::string> args(argv, argv + argc);
    try {
        app::ui::COrvexwsApp app;
        app::ui::InstallTerminalSession(app);
        // Asked to end by the system or a terminal: the main frame closes as on another
        // instance's close request, ending its session without asking (nobody may be there
        // to answer, and the system waits only so long).
        app::TerminationSignals termination([&app] {
            if (app::ui::CMainFrame *frame = app.mainFrame())
                platform::postMessage(frame->id(), app::ui::wm::WM_CLOSEREQUEST);
            else
                platform::postQuitMessage(0);
        });
        if (!app.InitInstance(args))
            return app.ExitInstance();
        return app.Run();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orvexws: the program could not start: %s\n", e.what());
        return 2;
    }
}
