// Which processes run, read from /proc: the lists taken before and after a start tell which
// processes the start created. Answering the dialogs of other programs is left out: Linux
// desktops give no safe, general way to press a button in another process's window (and a
// way to do it would let any program be steered), so AcceptCommDlgWnd finds no such dialog.
#pragma once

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
QSC_INET_API void FreeProcList(ProcList &list);
// Same executable text, process id and module id.
QSC_INET_API bool IsInProcList(const ProcEntry &entry, const ProcList *list);
QSC_INET_API void TraceProcEntry(const ProcEntry &entry, const std::string *traceFile);

// Traces the processes and answers false: see the note at the top.
QSC_INET_API bool AcceptCommDlgWnd(const ProcList *list, const std::string *traceFile);

// Describes the top-level windows of this process (pid 0 or this process's id) into text;
// other processes' windows are not visible here.
QSC_INET_API void DumpAllWindows(uint32_t pid, std::string &text);
