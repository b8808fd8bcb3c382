/*
 * Joins network browsing to the program's boxes: browse errors go to one box with a check to stop
 * them, and the chooser gets that box and a login prompt.
 */
#include "app/peripherals/ProgramNetwork.h"

#include "shell/CActivity.h"
#include "shell/ui/CWinDirDlg.h"
#include "support/LibraryBoxes.h"
#include "transfer/ui/NetworkFolder.h"

namespace app::ui {

void ShowNetworkError(CActivity &activity, const std::string &text)
{
    // Static, so the address handed to the box stays valid after this call.
    static const std::string kCheck = "Do not show network errors again";
    activity.ExtMsgBox(text, kShowNetworkErrorsKey, msgbox::kOk | msgbox::kIconExclamation, "Windows Network", nullptr,
                       &kCheck);
}

void TestNetworkFolderChooser(CActivity &activity, QWidget *parent)
{
    transfer::SmbShare network(
        [parent](const std::string &server, const std::string &share) { return transfer::AskNetworkLoginBox(parent, server, share); });
    std::string path, workgroup, server;
    // The lambda refers to the caller's activity, which must outlive the chooser.
    ChooseNetworkFolder(1, path, &workgroup, &server,
                        transfer::NetworkBrowser(network, [&activity](const std::string &text) { ShowNetworkError(activity, text); }),
                        parent);
}

} // namespace app::ui
