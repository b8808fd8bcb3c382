// A second instance for the multi-process tests: it runs one role of the instance code and
// reports on stdout, then waits until its parent closes stdin (or kills it).
//   instance_peer first <app>          prints 1 or 0 from IsFirstInstance
//   instance_peer running <app> <n>    lists its main window (instance n) as running, prints "ok"
//   instance_peer closable <app> <n> [title]
//                                      lists itself as instance n with an instance channel and a
//                                      window of that title, prints "ok" and runs until a close
//                                      request arrives
//   instance_peer table <block> <id>   takes a slot, prints it, then frees and retakes it in a
//                                      tight loop so that a kill lands in the middle of an update,
//                                      until a line on stdin asks it to hold its slot and print it
#include "support/CMapInstance.h"
#include "support/FirstInstance.h"

#include "platform/instancechannel.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "platform/messagetarget.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

bool parentClosedStdin(int timeoutMs)
{
    pollfd p{0, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

void waitForParent()
{
    while (!parentClosedStdin(1000)) {
    }
}

// The main window of a closable instance: a close request ends its message loop.
class MainWindow : public platform::MessageTarget {
public:
    explicit MainWindow(std::string title) : MessageTarget(kHandlers), m_title(std::move(title)) {}

private:
    platform::LResult onCloseRequest(const platform::Message &)
    {
        platform::postQuitMessage(0);
        return 1;
    }
    platform::LResult onTitleContains(const platform::Message &m)
    {
        return TitleContains(m_title, std::string(m.data.begin(), m.data.end())) ? 1 : 0;
    }
    static const platform::MessageHandler kHandlers[2];
    std::string m_title;
};

const platform::MessageHandler MainWindow::kHandlers[2] = {
    platform::handler<&MainWindow::onCloseRequest>(platform::WM_CLOSEREQUEST),
    platform::handler<&MainWindow::onTitleContains>(WM_TITLECONTAINS),
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const std::string role = argv[1];
    if (role == "first") {
        std::printf("%d\n", IsFirstInstance(argv[2]) ? 1 : 0);
        std::fflush(stdout);
        waitForParent();
        return 0;
    }
    if (role == "running" && argc >= 4) {
        SetAppMainWindow(uint32_t(std::strtoul(argv[3], nullptr, 10)));
        AppInstanceRunning(argv[2]);
        std::printf("ok\n");
        std::fflush(stdout);
        waitForParent();
        return 0;
    }
    if (role == "closable" && argc >= 4) {
        QCoreApplication qt(argc, argv);
        const uint32_t instance = uint32_t(std::strtoul(argv[3], nullptr, 10));
        MainWindow window(argc >= 5 ? argv[4] : "");
        platform::InstanceChannel channel(instance, window.id());
        SetAppMainWindow(instance);
        AppInstanceRunning(argv[2]);
        std::printf("ok\n");
        std::fflush(stdout);
        // A parent that gives up closes stdin: the peer ends then too.
        QSocketNotifier parentGone(0, QSocketNotifier::Read);
        QObject::connect(&parentGone, &QSocketNotifier::activated, [] { platform::postQuitMessage(1); });
        const int code = platform::runMessageLoop();
        AppInstanceHalted(argv[2]);
        return code;
    }
    if (role == "table" && argc >= 4) {
        CMapInstance table(argv[2]);
        const uint32_t id = uint32_t(std::strtoul(argv[3], nullptr, 10));
        int slot = table.InstanceToIndex(id);
        std::printf("%d\n", slot);
        std::fflush(stdout);
        while (!parentClosedStdin(0)) {
            table.ResetIndexOfInstance(slot);
            slot = table.InstanceToIndex(id);
            if (slot < 0)
                return 3; // the table's lock was not had in time
            // A breath between updates: the table's lock is polled, and four peers that never
            // let go would starve an instance that is just starting.
            ::usleep(200);
        }
        char line[16];
        if (std::fgets(line, sizeof line, stdin)) {
            std::printf("%d\n", slot);
            std::fflush(stdout);
            waitForParent();
        }
        return 0;
    }
    return 2;
}
