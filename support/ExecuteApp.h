// Starting programs and documents for host programs and the web update, waiting for them
// while the program's windows keep working. A program is started from an argument vector
// (posix_spawn), never through a shell, so no part of a command can change what is run.
#pragma once

#include "support/QscInetExport.h"

#include "support/ProcessHandle.h"
#include "support/ProcessList.h"

#include <string>
#include <string_view>
#include <vector>

// Start results: above 32 is success, as callers test it.
inline constexpr unsigned kExecuteStarted = 42;
inline constexpr unsigned kExecuteFailed = 0;

// Divides a command into the program and its parameters: a leading quoted program ends at
// the next quote, an unquoted one at the first blank; after it the rest is cut at quotes
// only, and each piece that holds a blank is quoted again.
QSC_INET_API void SplitCmdLine(std::string_view command, std::string &program, std::string &parameters);

// The argument vector of a parameter text: blanks separate, double quotes group (and go).
QSC_INET_API std::vector<std::string> ParametersToArgv(std::string_view parameters);

// Starts the command: with the verb "open" (or none) a program file runs with its
// parameters and any other file opens with the desktop's handler (xdg-open); "print" and
// "printto" (the parameters naming the printer) send it to lp. showMode has no meaning here.
// With wait, waits through WaitWithMessageLoop. process (may be null) receives the
// process; with watchNew the processes the start created are listed for the wait.
// kExecuteStarted, or kExecuteFailed when nothing was started.
QSC_INET_API unsigned ExecuteApp(std::string_view command, int *cancelFlag, bool wait, int showMode,
                                 const char *verb, const char *folder, ProcessHandle *process, bool watchNew,
                                 const std::string *traceFile);

// Starts the argument vector exactly as given: argv[0] an absolute program path (no search),
// no shell, in the folder (none: the current one). process (may be null) receives the process.
// kExecuteStarted, or kExecuteFailed when nothing was started.
QSC_INET_API unsigned ExecuteArgv(const std::vector<std::string> &argv, const char *folder, ProcessHandle *process);

// Opens the file with "open" and the parameters in the current folder, without waiting.
QSC_INET_API unsigned ExecuteAppSpecial(std::string_view file, std::string_view parameters);

// Waits for the process while the program's messages flow; a set cancel flag ends the
// process. True when the process ended by itself (or the wait ended as asked) and nothing
// was cancelled. exitStatus (may be null) receives ProcessHandle::exitStatus, -1 while the
// process still runs.
QSC_INET_API bool WaitWithMessageLoop(ProcessHandle &process, int *cancelFlag, const ProcList *newProcesses,
                                      bool stopWhenAnswered, const std::string *traceFile,
                                      int *exitStatus = nullptr);
