// Whether the caller is the first running instance of its application, and which main
// windows of the application run now.
//
// The first instance holds the named lock "<APP>_First" for its whole life; the lock dies
// with its holder, so a crashed first instance never blocks the next start. The running main
// windows are listed in the registry, section "Running" of the application's machine-wide key
// ("Count", "hWnd0", "hWnd1", ...). Across instances a main window is named by the number of
// its instance (the number its instance channel listens on, platform/instancechannel.h), and
// an instance holds the lock "<APP>_Running_<number>" while it is listed: a listed window
// whose lock is free belongs to an instance that ended (or crashed) and is dropped at the
// next reading.
#pragma once

#include "support/QscInetExport.h"

#include "platform/message.h"

#include <cstdint>
#include <string>
#include <string_view>

// Tells the library that this process's main window exists, named by the instance's number
// (0: it has none, or no longer).
QSC_INET_API void SetAppMainWindow(uint32_t instance);
// The upper-cased name (the caller's application name when app is empty); mainWindow gets
// this instance's window handle, 0 when it has no main window yet.
QSC_INET_API std::string NormalizeAppName(std::string_view app, uint32_t *mainWindow = nullptr);
// True while the instance whose main window is handle still runs.
QSC_INET_API bool InstanceWindowExists(std::string_view app, uint32_t handle);

// True when the caller is the first running instance (again true for later calls in it).
// With record, a caller that has a main window is listed as running too.
QSC_INET_API bool IsFirstInstance(std::string_view app, bool record = false, std::string *trace = nullptr);
// Lists / unlists this instance's main window in the running list.
QSC_INET_API void AppInstanceRunning(std::string_view app);
QSC_INET_API void AppInstanceHalted(std::string_view app);

// Asked of an instance's main window over its channel: whether its title (its first 199
// characters) holds the text the message carries, ignoring case; the answer is 1 or 0. Every
// main window that can be listed as running answers it (with TitleContains).
inline constexpr uint32_t WM_TITLECONTAINS = platform::WM_TITLECONTAINS;
QSC_INET_API bool TitleContains(std::string_view title, std::string_view text);
// False when the instance no longer runs; true for an empty text.
QSC_INET_API bool WindowTitleContains(std::string_view app, uint32_t handle, std::string_view text);

// Asks every other listed instance of the application whose title holds the "Title" value of
// the running key (all of them without one) to close: posts the message (normally
// WM_CLOSEREQUEST) to each through its instance channel, shows the installer's box (Cancel,
// Continue) and waits until none is left, the user cancels or continues. Without a display
// the wait ends after kCloseAnyRunningWaitMs. True when none is left or the user continued.
// Exported under its plain C name, for installers that look it up by name.
inline constexpr unsigned kCloseAnyRunningWaitMs = 30000;
extern "C" QSC_INET_API int CloseAnyRunning(const char *app, uint32_t message, uintptr_t wParam, intptr_t lParam);
