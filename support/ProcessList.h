// Which processes run, read from /proc: the lists taken before and after a start tell which
// processes the start created, and the dialogs those processes show on an X11 display are
// answered with their default button once the user agrees, so that a program started for the
// host does not stay blocked on a message box. Under Wayland no program may see another's windows: nothing is
// answered and the trace says why.
#pragma once

#include "support/DesktopWindows.h"
#include "support/QscInetExport.h"

#include <cstdint>
#include <string>
#include <vector>

// One running process, with the fields of the record callers and traces know; those with no
// Linux meaning stay 0.
struct ProcEntry {
    uint32_t dwSize = 296;
    uint32_t cntUsage = 0;
    uint32_t th32ProcessID = 0;
    uint32_t th32DefaultHeapID = 0;
    uint32_t th32ModuleID = 0;
    uint32_t cntThreads = 0;
    uint32_t th32ParentProcessID = 0;
    int32_t pcPriClassBase = 0;
    uint32_t dwFlags = 0;
    // Full path of the executable; empty when it cannot be read (another user's process).
    std::string szExeFile;
};

using ProcList = std::vector<ProcEntry>;

// Appends every running process that known (may be null) does not hold; false when /proc
// cannot be read. traceFile (may be null) names the library's trace file for the steps.
QSC_INET_API bool K32EnumProcesses(ProcList &out, const ProcList *known, const std::string *traceFile);
// Same executable text, process id and module id.
QSC_INET_API bool IsInProcList(const ProcEntry &entry, const ProcList *list);
QSC_INET_API void TraceProcEntry(const ProcEntry &entry, const std::string *traceFile);

// Presses the default button of every dialog the listed processes show, after the user's Yes to
// a question for each; only processes of this user that this process started (itself or
// through its children) count, and a window counts as theirs only when the X server says its
// client is that process (a client can name any process in _NET_WM_PID), on a display of this
// machine. True when at least one dialog was found.
QSC_INET_API bool AcceptCommDlgWnd(const ProcList *list, const std::string *traceFile);

using WindowList = std::vector<support::desktop::TopWindow>;
// The dialogs among the desktop's top-level windows of that process as the X server knows it
// (0: of any).
QSC_INET_API void FindDlgWindows(WindowList &out, uint32_t pid, const std::string *traceFile);
// Appends the window's line when it belongs to the process (pid 0: to any).
QSC_INET_API void DescribeWindow(const support::desktop::TopWindow &window, uint32_t pid, std::string &text);

// Describes the top-level windows of that process (0: of all) into text: this process's own
// from its widgets, the others' as the display shows them.
QSC_INET_API void DumpAllWindows(uint32_t pid, std::string &text);
