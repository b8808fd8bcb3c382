// orvexws: the work station program. A newer version the web update staged for this user
// runs in its place; otherwise start-up, message loop and exit are the application object's.
// A start that fails ends with its code and a message on the error output.
#include "shell/TerminationSignals.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/TerminalSession.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "support/StagedStart.h"

#include <QApplication>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace {

void startStagedVersion(char **argv)
{
    std::string why;
    try {
        support::web::StartStagedVersion(platform::paths::userDataDir(), app::ui::COrvexwsApp::m_wVersion, argv, why);
    } catch (const std::exception &e) {
        why = std::string("no staged version is looked for: ") + e.what();
    }
    if (!why.empty())
        std::fprintf(stderr, "orvexws: %s\n", why.c_str());
}

// Two things every start waits for are done on threads of their own while Qt starts: loading
// the font configuration (some sixty files of rules and the font caches) and opening the
// user's settings registry (on a first start, making it, with its writes to the disk).
// fontconfig is thread-safe: should Qt get there first, the two loads run side by side and
// one is kept. The registry serializes its callers and takes its paths from the environment
// here, on the main thread; one that cannot be opened is left for the settings to report.
// The environment is not changed while the threads run: the settings load that may set TZ
// waits for them.
class StartUpWarmUp {
public:
    StartUpWarmUp() : m_fonts([] { FcInit(); })
    {
        platform::Registry *registry = nullptr;
        try {
            registry = &platform::Registry::shared();
        } catch (const std::exception &) {
        }
        if (registry)
            m_registry = std::thread([registry] {
                try {
                    registry->keyExists(platform::RegRoot::CurrentUser, "Software");
                } catch (const std::exception &) {
                }
            });
    }
    ~StartUpWarmUp() { wait(); }
    StartUpWarmUp(const StartUpWarmUp &) = delete;
    StartUpWarmUp &operator=(const StartUpWarmUp &) = delete;

    void wait()
    {
        for (std::thread *t : {&m_fonts, &m_registry})
            if (t->joinable())
                t->join();
    }

private:
    std::thread m_fonts;
    std::thread m_registry;
};

} // namespace

int main(int argc, char **argv)
{
    // Before anything of this version is made: the staged one then starts from scratch.
    startStagedVersion(argv);
    // Sound and video play through Qt's FFmpeg backend, as the media code is tested: the
    // GStreamer one crashes making a player where GStreamer's base plugins are not installed.
    // A backend the user names stays.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    StartUpWarmUp warmUp;
    QApplication qt(argc, argv);
    QApplication::setApplicationName("orvexws");
    std::vector<std::string> args(argv, argv + argc);
    try {
        app::ui::COrvexwsApp app;
        app::ui::InstallTerminalSession(app);
        app::TerminationSignals termination([&app] { app.OnTerminationRequest(); });
        warmUp.wait();
        if (!app.InitInstance(args))
            return app.ExitInstance();
        return app.Run();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orvexws: the program could not start: %s\n", e.what());
        return 2;
    }
}
