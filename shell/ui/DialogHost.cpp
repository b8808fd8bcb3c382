// The application behind the shell's dialogs; see DialogHost.h.
#include "shell/ui/DialogHost.h"

#include <atomic>

namespace app::ui {

namespace {
std::atomic<DialogHost *> g_host{nullptr};
}

DialogHost *dialogHost() { return g_host; }

DialogHost *SetDialogHost(DialogHost *host) { return g_host.exchange(host); }

} // namespace app::ui
