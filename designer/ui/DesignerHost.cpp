// Sending a file to the host after asking whether to replace the host's own.
#include "designer/ui/DesignerHost.h"

#include "designer/DesignerStrings.h"
#include "designer/HostNames.h"
#include "designer/ui/DesignerShell.h"

namespace designer::ui {

bool SendToHost(DesignerHost &host, DesignerShell &shell, QWidget *owner, const std::string &localPath,
                const std::string &hostName)
{
    // The name goes into a host command line: a blank or a parenthesis would change the command.
    const std::optional<std::string> listing = FileListCommand(hostName);
    if (!listing) {
        shell.Ask(owner, DesignerStringWith(kStrNotHostFileName, hostName), false);
        return false;
    }
    std::string error;
    // 0: the host lists a file of that name.
    if (host.RunOnHost(*listing, error) == 0) {
        if (shell.AskYesNo(owner, DesignerStringWith(kStrAskReplaceOnHost, hostName), false) != Answer::Yes)
            return false;
    }
    if (!host.SendFile(localPath, hostName))
        return false; // the transfer has said why
    shell.Inform(owner, DesignerStringWith(kStrSentToHost, hostName));
    return true;
}

} // namespace designer::ui
