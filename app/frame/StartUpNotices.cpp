// Start-up notices; see StartUpNotices.h.
#include "app/frame/StartUpNotices.h"

#include "shell/CDebug.h"
#include "shell/QWSMessageBox.h"

#include "platform/paths.h"

#include <cstdio>

namespace app::ui {

void WarnRefusedFolders(bool unattended)
{
    // An empty text means that no folder was refused. An unattended run also ends here, with
    // nothing shown or printed by this function.
    const std::string why = platform::paths::runtimeDirRefusals();
    if (why.empty() || unattended)
        return;
    QWSMessageBox("A folder for the program's locks, messages and shared tables was refused:\n\n" + why +
                      "\n\nThey are kept in " + platform::paths::runtimeDir().string() +
                      " instead. Another user may have made the refused folder to watch or disturb this "
                      "program; ask the machine's administrator to remove it.",
                  msgbox::kOk | msgbox::kIconExclamation);
}

void WarnSentDataDump(const CDebug &debug, bool unattended)
{
    if (!debug.m_bOutDbg)
        return;
    // The path is asked for only once the dump is known to be on. The text is then built once, so
    // that the error output and the message box say the same.
    std::string file;
    debug.GetPathName(0, file);
    const std::string text = "The bytes sent to the host are written to " + file +
                             " (\"OUT_DBG\"). What you type where the host does not echo it, such as a "
                             "password, is left out, but anything the host echoes is in it. Delete the file "
                             "when it is no longer needed.";
    // The text goes through "%s" and not as the format itself, because a percent sign in the path
    // would be read as a conversion.
    if (unattended)
        std::fprintf(stderr, "orvexws: %s\n", text.c_str());
    else
        QWSMessageBox(text, msgbox::kOk | msgbox::kIconInformation);
}

} // namespace app::ui
