// Finding, relaunching and deleting orphaned temporary session files; see SessionRecovery.h.
#include "shell/SessionRecovery.h"

#include "shell/CDebug.h"
#include "shell/ProgramLaunch.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"

#include "platform/filehold.h"
#include "platform/resources.h"
#include "support/AuxPaths.h"
#include "support/CWork4WTS.h"
#include "support/StrPrintf.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// Finds temporary session files that no process holds and either relaunches or deletes them.
// FindOrphanedSessions scans twice with the same pattern: a counting pass that changes nothing,
// then, if files were found and ask is set, an acting pass that follows ShouldReconnect. Both
// passes test each file through isOrphan, so a file taken up by another process in between is left
// alone.
constexpr size_t kTempPathMax = 4096;

// An orphaned session file: a regular file of this user, not a link, whose lock is free.
bool isOrphan(const std::string &path)
{
    // O_NOFOLLOW makes the open fail on a symbolic link. The later checks use the descriptor, not
    // the path, so they all concern the same file.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    // The hold is tried last, so it is attempted only on regular files of this user.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && platform::holdWholeFile(fd);
    ::close(fd);
    return ok;
}

} // namespace

SessionRecovery::SessionRecovery()
{
    // The default launcher drops the reason for a failure and reports only whether a process id
    // came back.
    launch = [](const std::vector<std::string> &argv) { return LaunchArgv(argv) > 0; };
}

unsigned SessionRecovery::ScanTempFiles(const std::string &dirName, const std::string &pattern,
                                        const std::string &programPath, bool countOnly, bool relaunch)
{
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(dirName.c_str()), ::closedir);
    if (!dir)
        return 0;
    // The names are collected before anything is done, so unlinking files cannot disturb the
    // directory reading.
    std::vector<std::string> names;
    while (const dirent *e = ::readdir(dir.get()))
        if (::fnmatch(pattern.c_str(), e->d_name, FNM_CASEFOLD) == 0)
            names.push_back(e->d_name);
    unsigned count = 0;
    for (const std::string &name : names) {
        std::string full = dirName;
        EndingBSlash(full, true);
        full += name;
        if (!isOrphan(full))
            continue;
        ++count;
        if (countOnly)
            continue;
        if (relaunch) {
            if (policy.trace)
                CDebug::DbgPrintf(theDebug, "\nLaunching with temp: '%s'", full.c_str());
            // A failed launch ends the scan; that file and the ones after it stay on disk for a
            // later search.
            if (!launch || !launch({programPath, full}))
                break;
        } else {
            ::unlink(full.c_str());
        }
    }
    return count;
}

bool SessionRecovery::AskReconnect(unsigned files, std::string *log)
{
    const auto text = platform::resources::findText(ids::kAskReconnect);
    if (!text)
        return false;
    const std::string shown = fillText(*text, {std::to_string(files)});
    return TracedMessageBox(policy.trace, shown, msgbox::kYesNo | msgbox::kIconQuestion, "_PromptUser2Reconnect()", 0,
                            log)
           == msgbox::kIdYes;
}

bool SessionRecovery::ShouldReconnect(unsigned files, std::string *log)
{
    // Disabling acts like mode 2 and overrides the stored mode. Mode 0, the default, reconnects
    // without asking.
    uint8_t mode = policy.reconnectionDisabled ? 2 : policy.reconnectMode;
    const bool reconnect = mode == 1 ? AskReconnect(files, log) : mode != 2;
    if (log)
        *log += StrPrintf("\nPromptUser2Reconnect(%u)- bReconnect=%s", files, reconnect ? "TRUE" : "FALSE");
    return reconnect;
}

unsigned SessionRecovery::FindOrphanedSessions(const std::string &programPath, bool ask, std::string *log)
{
    // A folder set by the caller wins; the temporary folder is looked up only when it is empty.
    std::string dirName = folder;
    if (dirName.empty() && CWork4WTS::GetTempPathA(kTempPathMax, dirName) == 0)
        return 0;
    EndingBSlash(dirName, true);
    const std::string pattern = "qhp*.tmp";
    // Counting first lets the question name the number of files before any is touched.
    unsigned count = ScanTempFiles(dirName, pattern, programPath, true, false);
    if (log)
        *log += StrPrintf("%sLook4Tmp('%s', '%s', '%s')\nCount=%u to reconnect ?",
                          "\n\n>>>Searching for temporary files...>>>>>>>>\n", dirName.c_str(),
                          (dirName + pattern).c_str(), programPath.c_str(), count);
    if (count && ask) {
        const bool reconnect = ShouldReconnect(count, log);
        ScanTempFiles(dirName, pattern, programPath, false, reconnect);
        // The files were to be deleted, so the caller is told that none is left to reconnect.
        if (!reconnect)
            count = 0;
    }
    if (log)
        *log += "\n<<<<<<<<<<<<<<Temporary files searched<<<<<<\n\n";
    return count;
}

} // namespace app
