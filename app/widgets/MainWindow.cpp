// The program's main window id; see MainWindow.h.
#include "app/widgets/MainWindow.h"

#include <atomic>

namespace app::ui {

namespace {
std::atomic<platform::TargetId> g_mainWindow{0};
}

platform::TargetId MainWindowId() { return g_mainWindow.load(); }
void SetMainWindowId(platform::TargetId id) { g_mainWindow.store(id); }

} // namespace app::ui
