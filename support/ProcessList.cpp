// Process lists from /proc; see ProcessList.h.
#include "support/ProcessList.h"

#include "support/CallerWindow.h"
#include "support/DbgTrace.h"
#include "support/LibraryBoxes.h"
#include "support/StrPrintf.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// pid (comm) state ppid ... : the fields after the name, which may hold blanks and ')'.
bool readStat(uint32_t pid, ProcEntry &entry)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line))
        return false;
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    std::vector<std::string> fields; // from field 3 (state) on
    while (rest >> field && fields.size() < 18)
        fields.push_back(field);
    if (fields.size() < 18)
        return false;
    const auto number = [](const std::string &text, auto &value) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        return ec == std::errc() && end == text.data() + text.size();
    };
    return number(fields[1], entry.th32ParentProcessID) && number(fields[15], entry.pcPriClassBase) &&
           number(fields[17], entry.cntThreads);
}

// A process of this user that this process started, itself or through its children: only
// those may have their dialogs answered, never another program's or another user's.
bool startedHere(uint32_t pid)
{
    struct stat st {};
    if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0 || st.st_uid != ::getuid())
        return false;
    const uint32_t self = uint32_t(::getpid());
    // Bounded: a chain of parents this long is no tree of ours.
    for (int depth = 0; depth < 64 && pid > 1; ++depth) {
        ProcEntry entry;
        if (!readStat(pid, entry))
            return false;
        if (entry.th32ParentProcessID == self)
            return true;
        pid = entry.th32ParentProcessID;
    }
    return false;
}

void trace(const std::string *traceFile, const std::string &line)
{
    if (!traceFile)
        return;
    SetTrzName(traceFile);
    DbgTracer("%s", line.c_str());
}

std::string describe(const QWidget *w)
{
    const bool dialog = qobject_cast<const QDialog *>(w) != nullptr;
    return StrPrintf("\n%shWnd=%p '%s' (%s), (%s), ThreadID=%p, ProcID=%p, ID=%p hInst=%p ",
                     dialog ? "--> DIALOG-->" : "", static_cast<const void *>(w), w->metaObject()->className(),
                     w->windowTitle().toStdString().c_str(),
                     fs::read_symlink("/proc/self/exe").string().c_str(),
                     static_cast<void *>(w->thread()), reinterpret_cast<void *>(uintptr_t(::getpid())),
                     static_cast<void *>(nullptr), static_cast<void *>(nullptr));
}

} // namespace

bool K32EnumProcesses(ProcList &out, const ProcList *known, const std::string *traceFile)
{
    trace(traceFile, "\n(1- Linux /proc)-EnumProcesses (IN)");
    std::error_code error;
    fs::directory_iterator it("/proc", error);
    if (error)
        return false;
    for (const fs::directory_entry &dir : it) {
        const std::string name = dir.path().filename().string();
        uint32_t pid = 0;
        const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (ec != std::errc() || end != name.data() + name.size())
            continue;
        ProcEntry entry;
        entry.th32ProcessID = pid;
        if (!readStat(pid, entry))
            continue; // ended meanwhile
        std::error_code exeError;
        entry.szExeFile = fs::read_symlink(dir.path() / "exe", exeError).string();
        if (!IsInProcList(entry, known)) {
            TraceProcEntry(entry, traceFile);
            out.push_back(std::move(entry));
        }
    }
    trace(traceFile, "\n(13)-EnumProcesses (OUT)");
    return true;
}

bool IsInProcList(const ProcEntry &entry, const ProcList *list)
{
    if (!list)
        return false;
    for (const ProcEntry &e : *list)
        if (e.szExeFile == entry.szExeFile && e.th32ProcessID == entry.th32ProcessID &&
            e.th32ModuleID == entry.th32ModuleID)
            return true;
    return false;
}

void TraceProcEntry(const ProcEntry &entry, const std::string *traceFile)
{
    trace(traceFile, StrPrintf("\n\tProcId=%p, ModuleId=%p, ParentProcId=%p, dwFlags=%p, ExeFile='%s'",
                               reinterpret_cast<void *>(uintptr_t(entry.th32ProcessID)),
                               reinterpret_cast<void *>(uintptr_t(entry.th32ModuleID)),
                               reinterpret_cast<void *>(uintptr_t(entry.th32ParentProcessID)),
                               reinterpret_cast<void *>(uintptr_t(entry.dwFlags)), entry.szExeFile.c_str()));
}

namespace {

// What a window search looks for among the top-level windows.
struct WindowSearch {
    uint32_t pid = 0; // 0: any process
    bool dialogsOnly = true;
    WindowList *found = nullptr;
};

// One top-level window against the search; the walk always goes on.
void GetMatchingWindows(const support::desktop::TopWindow &window, WindowSearch &search)
{
    if (search.dialogsOnly && !window.dialog)
        return;
    // The process the X server knows, not the one the client claims.
    if (search.pid && window.clientPid != search.pid)
        return;
    search.found->push_back(window);
}

} // namespace

void FindDlgWindows(WindowList &out, uint32_t pid, const std::string *traceFile)
{
    trace(traceFile, StrPrintf("\n(1)-FindDlgWindows(procID=%p)", reinterpret_cast<void *>(uintptr_t(pid))));
    WindowSearch search{pid, true, &out};
    for (const support::desktop::TopWindow &window : support::desktop::TopLevelWindows())
        GetMatchingWindows(window, search);
    trace(traceFile, StrPrintf("\n(2)-FindDlgWindows(procID=%p)- Found=%u", reinterpret_cast<void *>(uintptr_t(pid)),
                               unsigned(out.size())));
}

void DescribeWindow(const support::desktop::TopWindow &window, uint32_t pid, std::string &text)
{
    if (pid && window.pid != pid)
        return;
    std::error_code error;
    const std::string exe =
        window.pid ? fs::read_symlink("/proc/" + std::to_string(window.pid) + "/exe", error).string() : std::string();
    text += StrPrintf("\n%shWnd=%p '%s' (%s), (%s), ThreadID=%p, ProcID=%p, ID=%p hInst=%p ",
                      window.dialog ? "--> DIALOG-->" : "", reinterpret_cast<void *>(uintptr_t(window.id)),
                      window.wmClass.c_str(), window.title.c_str(), exe.c_str(), static_cast<void *>(nullptr),
                      reinterpret_cast<void *>(uintptr_t(window.pid)), static_cast<void *>(nullptr),
                      static_cast<void *>(nullptr));
}

bool AcceptCommDlgWnd(const ProcList *list, const std::string *traceFile)
{
    trace(traceFile, StrPrintf("\n(1)-AcceptCommDlgWnd (IN): count=%u", list ? unsigned(list->size()) : 0u));
    if (!list || list->empty())
        return false;
    if (!support::desktop::CanSeeOtherWindows() || !support::desktop::IsLocalDisplay()) {
        trace(traceFile, "\nOther programs' windows cannot be seen (or not told apart) on this display: no dialog "
                         "is answered\n(7)-AcceptCommDlgWnd (OUT): bRc=FALSE");
        return false;
    }
    WindowList found;
    for (const ProcEntry &entry : *list) {
        if (!startedHere(entry.th32ProcessID)) {
            trace(traceFile, StrPrintf("\nProcessID=%p was not started by this program: left alone",
                                       reinterpret_cast<void *>(uintptr_t(entry.th32ProcessID))));
            continue;
        }
        if (traceFile) {
            TraceProcEntry(entry, traceFile);
            std::string windows;
            DumpAllWindows(entry.th32ProcessID, windows);
            trace(traceFile, StrPrintf("\n*****\nWindows from ProcessID=%p (%p)\n",
                                       reinterpret_cast<void *>(uintptr_t(entry.th32ProcessID)),
                                       reinterpret_cast<void *>(uintptr_t(::getpid()))) +
                                 windows);
        }
        FindDlgWindows(found, entry.th32ProcessID, traceFile);
    }
    if (traceFile) {
        std::string all;
        if (found.empty())
            DumpAllWindows(0, all);
        trace(traceFile, StrPrintf("\nFound %u matching windows", unsigned(found.size())) +
                             (found.empty() ? "\n\n******************\nDumping all available windows..." + all : ""));
    }
    bool answered = false;
    for (const support::desktop::TopWindow &dialog : found) {
        answered = true;
        std::string button;
        DescribeWindow(dialog, 0, button);
        // The user decides: a default button can mean yes to anything.
        if (DbgYesNoMsgBox(StrPrintf("Ok to send BM_CLICK to '%s'", button.c_str()),
                           msgbox::kYesNo | msgbox::kDefButton2 | msgbox::kIconQuestion) == msgbox::kIdYes)
            support::desktop::PressDefaultButton(dialog);
    }
    trace(traceFile, StrPrintf("\n(7)-AcceptCommDlgWnd (OUT): bRc=%s", answered ? "TRUE" : "FALSE"));
    return answered;
}

void DumpAllWindows(uint32_t pid, std::string &text)
{
    if (!support::CanShowWindows())
        return;
    if (pid == 0 || pid == uint32_t(::getpid()))
        for (const QWidget *w : QApplication::topLevelWidgets())
            text += describe(w);
    // This process's windows are its widgets, described above.
    for (const support::desktop::TopWindow &window : support::desktop::TopLevelWindows())
        if (window.pid != uint32_t(::getpid()))
            DescribeWindow(window, pid, text);
}
