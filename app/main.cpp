// orvexws: the work station program. A newer version the web update staged for this user
// runs in its place; otherwise start-up, message loop and exit are the application object's.
// A start that fails ends with its code and a message on the error output.
#include "shell/TerminationSignals.h"
#include "app/StartUpWarmUp.h"
#include "app/frame/COrvexwsApp.h"
#include "app/wiring/TerminalSession.h"
#include "platform/loadertables.h"
#include "platform/paths.h"
#include "print/media/MediaBackendChoice.h"
#include "support/StagedStart.h"

#include <QApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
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

QtMessageHandler g_qtMessages = nullptr;

// Without a window system (the offscreen platform of a headless run) there is no window
// manager to pass size hints to: Qt's note that it cannot is no fault of the run.
void withoutSizeHintNotes(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.contains(QLatin1String("does not support propagateSizeHints()")))
        return;
    g_qtMessages(type, context, text);
}

} // namespace

int main(int argc, char **argv)
{
    // Before anything of this version is made: the staged one then starts from scratch.
    startStagedVersion(argv);
    // Before anything of Qt Multimedia starts: a backend that cannot play here would crash
    // the first film.
    media::UseWorkingMediaBackend();
    // Every library is bound by now: the loader's tables go before Qt's start maps the rest.
    platform::releaseLoaderTables();
    app::StartUpWarmUp warmUp;
    // Qt's X connection takes the launcher's start-up notice out of the environment, which the
    // warm-up threads read: with a notice, they end first.
    if (std::getenv("DESKTOP_STARTUP_ID"))
        warmUp.wait();
    QApplication qt(argc, argv);
    QApplication::setApplicationName("orvexws");
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        g_qtMessages = qInstallMessageHandler(withoutSizeHintNotes);
    app::QtWarmUp qtWarmUp;
    std::vector<std::string> args(argv, argv + argc);
    try {
        app::ui::COrvexwsApp app;
        app.m_model.hooks.beforeEnvironmentChange = [&warmUp, &qtWarmUp] {
            warmUp.wait();
            qtWarmUp.wait();
        };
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
