// Starting and waiting for programs; see ExecuteApp.h.
#include "support/ExecuteApp.h"

#include "platform/messagepump.h"
#include "platform/pathchecks.h"
#include "support/DbgTrace.h"
#include "support/TickSource.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <strings.h>
#include <unistd.h>

// Turns a command line and a verb into an argument vector, spawns it and can wait for the child
// while the caller's event loop keeps running. ExecuteApp splits the text, lets commandFor choose
// between running, opening and printing, and hands the vector to spawn; ExecuteArgv goes to spawn
// directly. Both wrap the new pid in a ProcessHandle. WaitWithMessageLoop works on such a handle
// and shares an int cancel flag with its caller, which it reads again on each pass. Given a list
// of new processes, it also calls AcceptCommDlgWnd on them after each quiet period until that
// reports success.
extern char **environ;

namespace {

using namespace std::chrono_literals;

// A null verb matches no name. Case is ignored, so "Open" counts as "open".
bool verbIs(const char *verb, const char *name)
{
    return verb && ::strcasecmp(verb, name) == 0;
}

// The vector that does what the verb asks of the file; nothing for a verb we cannot serve.
std::optional<std::vector<std::string>> commandFor(const char *verb, const std::string &program,
                                                   const std::string &parameters)
{
    std::vector<std::string> params = ParametersToArgv(parameters);
    if (!verb || !*verb || verbIs(verb, "open")) {
        // A name without a slash may be a command on the PATH or a file in the current folder. It
        // counts as a document only when such a file exists and is no program file: "notes.txt"
        // lying here goes to xdg-open, while "ls" with no such file here is left for posix_spawnp
        // to look up.
        const bool bareName = program.find('/') == std::string::npos;
        const bool document = bareName ? ::access(program.c_str(), F_OK) == 0 && !platform::IsProgramFile(program)
                                       : !platform::IsProgramFile(program);
        if (document)
            return std::vector<std::string>{"xdg-open", program};
        params.insert(params.begin(), program);
        return params;
    }
    // The "--" ends lp's options, so a file named "-x" is still taken as a file.
    if (verbIs(verb, "print"))
        return std::vector<std::string>{"lp", "--", program};
    // The first parameter word is the printer. Without one the verb falls through to nullopt and
    // nothing is started.
    if (verbIs(verb, "printto") && !params.empty())
        return std::vector<std::string>{"lp", "-d", params.front(), "--", program};
    return std::nullopt;
}

// Gives the child's pid, or 0 on failure, a value no child can have. args must not be empty,
// because argv[0] is passed on as the program name.
pid_t spawn(const std::vector<std::string> &args, const char *folder)
{
    // These pointers refer to the strings in args, which have to stay alive and unchanged until
    // posix_spawnp returns.
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder is changed in the child, so this process and its other threads keep their current
    // folder.
    if (folder && *folder)
        posix_spawn_file_actions_addchdir_np(&actions, folder);
    pid_t pid = 0;
    // The result is an error number; errno is not used. PATH is searched only when argv[0] holds
    // no slash.
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

// Milliseconds between the wait's trace lines.
class TraceClock {
public:
    // std::exchange stores the new time and returns the old one, so each lap begins where the last
    // ended: with m_last 1000 and now 1250 it gives 250 and keeps 1250.
    unsigned lap()
    {
        const uint64_t now = support::TickCount();
        return unsigned(now - std::exchange(m_last, now));
    }

private:
    uint64_t m_last = support::TickCount();
};

// Events may be pumped only on the thread of the application object. A worker thread, or a program
// without a QCoreApplication, waits with poll or sleep instead.
bool pumpsHere()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

// command must not be a view into program or parameters, since both are cleared before it is read.
void SplitCmdLine(std::string_view command, std::string &program, std::string &parameters)
{
    program.clear();
    parameters.clear();
    std::string_view rest;
    if (!command.empty() && command.front() == '"') {
        const size_t close = command.find('"', 1);
        // Without a closing quote the program runs to the end of the command and no parameters
        // remain.
        program = std::string(command.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        rest = close == std::string_view::npos ? std::string_view() : command.substr(close + 1);
    } else {
        // Also for a command that quotes only later: the program is what comes first.
        const size_t blank = command.find(' ');
        program = std::string(command.substr(0, blank));
        rest = blank == std::string_view::npos ? std::string_view() : command.substr(blank + 1);
    }

    std::vector<std::string> pieces;
    size_t pos = 0;
    while (pos < rest.size()) {
        const size_t open = rest.find('"', pos);
        std::string_view piece;
        if (open == std::string_view::npos) {
            piece = rest.substr(pos);
            pos = rest.size();
        } else {
            // For tool "a b" the rest is "a b" with its quotes: open is 0 and close is 4, so the
            // piece has 3 characters and pos becomes 5, the end.
            const size_t close = rest.find('"', open + 1);
            piece = rest.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
            pos = close == std::string_view::npos ? rest.size() : close + 1;
        }
        // A piece with a blank gets quotes again so that ParametersToArgv keeps it as one word.
        if (!piece.empty())
            pieces.push_back(piece.find(' ') != std::string_view::npos ? std::string("\"").append(piece) + '"'
                                                                       : std::string(piece));
    }
    for (const std::string &p : pieces)
        parameters += (parameters.empty() ? "" : " ") + p;
}

std::vector<std::string> ParametersToArgv(std::string_view parameters)
{
    return platform::SplitWords(parameters);
}

unsigned ExecuteApp(std::string_view command, int *cancelFlag, bool wait, int /*showMode*/, const char *verb,
                    const char *folder, ProcessHandle *process, bool watchNew, const std::string *traceFile)
{
    // A flag still set from an earlier call would end the wait at once and terminate the new
    // process.
    if (cancelFlag)
        *cancelFlag = 0;
    std::string program, parameters;
    SplitCmdLine(command, program, parameters);

    // This snapshot has to be taken before the spawn, because the second listing uses it to tell
    // new processes from old ones.
    ProcList before;
    if (watchNew)
        K32EnumProcesses(before, nullptr, nullptr);
    const auto args = commandFor(verb, program, parameters);
    const pid_t pid = args ? spawn(*args, folder) : 0;
    const unsigned result = pid ? kExecuteStarted : kExecuteFailed;
    if (traceFile) {
        SetTrzName(traceFile);
        DbgTracer("\nCmd='%s'\nWait=%s, szOp=%s\n\t -> wRcode=%u (%p), hProc=%p, hInst=%p", program.c_str(),
                  wait ? "TRUE" : "FALSE", verb ? verb : "", result, reinterpret_cast<void *>(uintptr_t(result)),
                  reinterpret_cast<void *>(intptr_t(pid)), reinterpret_cast<void *>(uintptr_t(result)));
    }
    if (pid) {
        ProcList created;
        if (watchNew)
            K32EnumProcesses(created, &before, traceFile);
        ProcessHandle own(pid);
        // With a caller's handle the process moves there and the wait works on that object;
        // otherwise it works on the local one, which goes at the end of this block. After a failed
        // start *process is left as it was.
        ProcessHandle &handle = process ? (*process = std::move(own)) : own;
        // The outcome of the wait is not passed on: after a cancel the result is still
        // kExecuteStarted.
        if (wait)
            WaitWithMessageLoop(handle, cancelFlag, watchNew ? &created : nullptr, false, traceFile);
    }
    if (traceFile)
        DbgTracer("\nExecuteApp(%s) - wRcode=%u (%p)", program.c_str(), result,
                  reinterpret_cast<void *>(uintptr_t(result)));
    return result;
}

unsigned ExecuteArgv(const std::vector<std::string> &argv, const char *folder, ProcessHandle *process)
{
    // spawn would look up a name without a slash on the PATH, so anything but an absolute path is
    // refused first.
    if (argv.empty() || argv.front().empty() || argv.front().front() != '/')
        return kExecuteFailed;
    const pid_t pid = spawn(argv, folder);
    if (!pid)
        return kExecuteFailed;
    ProcessHandle handle(pid);
    if (process)
        *process = std::move(handle);
    return kExecuteStarted;
}

unsigned ExecuteAppSpecial(std::string_view file, std::string_view parameters)
{
    // The quotes keep SplitCmdLine from ending the file name at its first blank.
    std::string command = std::string("\"").append(file) + '"';
    if (!parameters.empty())
        command.append(" ").append(parameters);
    return ExecuteApp(command, nullptr, false, 0, "open", nullptr, nullptr, false, nullptr);
}

bool WaitWithMessageLoop(ProcessHandle &process, int *cancelFlag, const ProcList *newProcesses,
                         bool stopWhenAnswered, const std::string *traceFile, int *exitStatus)
{
    SetTrzName(traceFile);
    int localFlag = 0;
    int *cancel = cancelFlag ? cancelFlag : &localFlag;
    const void *handleId = reinterpret_cast<void *>(intptr_t(process.pid()));
    TraceClock clock;
    bool polling = newProcesses != nullptr;
    bool failed = !process.valid();

    // Wakes the event loop when the process ends.
    std::unique_ptr<QSocketNotifier> ending;
    const bool pumping = pumpsHere();
    if (pumping && process.fd() >= 0)
        ending = std::make_unique<QSocketNotifier>(process.fd(), QSocketNotifier::Read);
    // Without a descriptor nothing signals the end of the process, so it has to be looked for more
    // often.
    const auto idleWait = process.fd() >= 0 ? 1000ms : 100ms;

    while (!failed && *cancel == 0) {
        if (traceFile)
            DbgTracer("\n[elap=%u msec]WaitWithMessageLoop(%p, %p(%s)): %s", clock.lap(), handleId,
                      static_cast<void *>(cancel), *cancel ? "CANCELED" : "",
                      polling ? "dwMilisec=1000" : "dwMilisec=INFINITE");
        const auto period = polling ? 1000ms : idleWait;
        platform::WaitResult result = platform::WaitResult::TimedOut;
        if (pumping) {
            result = platform::pumpUntil([&] { return *cancel != 0 || process.ended(); }, period);
        } else if (process.fd() >= 0) {
            // poll does not watch the cancel flag, so a cancel set by another thread is noticed
            // only when the period ends, up to a second later.
            pollfd pfd{process.fd(), POLLIN, 0};
            if (::poll(&pfd, 1, int(period.count())) > 0)
                result = platform::WaitResult::Done;
        } else {
            ::usleep(100'000);
        }
        // Asked whatever the result says, because the sleep branch leaves TimedOut even when the
        // process has just ended.
        const bool ended = process.ended();
        if (traceFile)
            DbgTracer("\n[elap=%u msec]: WaitWithMessageLoop(%p): dwRet=%u (%p)-> %s %s", clock.lap(), handleId,
                      unsigned(result), reinterpret_cast<void *>(uintptr_t(result)),
                      ended ? "WAIT_OBJECT_0" : result == platform::WaitResult::TimedOut ? "WAIT_TIMEOUT" : "Unknown",
                      *cancel ? "->CANCELED !!" : "");
        if (ended)
            break;
        if (result == platform::WaitResult::Quit) {
            failed = true; // the program is ending; the started one goes on
            break;
        }
        if (polling && result == platform::WaitResult::TimedOut) {
            if (traceFile)
                DbgTracer("\npNewProc=%p (%u)- prior...", static_cast<const void *>(newProcesses),
                          unsigned(newProcesses->size()));
            const bool answered = AcceptCommDlgWnd(newProcesses, traceFile);
            if (traceFile)
                DbgTracer("\n*********AFTER pNewProc=%p (%u)-bRc=%s", static_cast<const void *>(newProcesses),
                          unsigned(newProcesses->size()), answered ? "TRUE" : "FAILED");
            // Once answered, the wait either ends here as a success, perhaps with the process
            // still running, or goes on with idleWait as its period.
            if (answered) {
                if (stopWhenAnswered)
                    break;
                polling = false;
            }
        }
    }
    // A flag already set on entry also leads here, without one pass of the loop.
    if (*cancel != 0)
        process.terminate();
    const bool ok = !failed && *cancel == 0;
    if (traceFile)
        DbgTracer("\n[elap=%u msec]: WaitWithMessageLoop(%p, %p(%s)): %s %s", clock.lap(), handleId,
                  static_cast<void *>(cancel), *cancel ? "CANCELED" : "", ok ? "OK" : "->Error",
                  *cancel ? "->CANCELED !!" : "");
    if (exitStatus)
        *exitStatus = process.exitStatus().value_or(-1);
    return ok;
}
