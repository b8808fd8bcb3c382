#include "app/ui/ProgramNetwork.h"

#include "app/ui/COrvexwsApp.h"
#include "shell/ui/CWinDirDlg.h"
#include "support/LibraryBoxes.h"
#include "transfer/ui/NetworkFolder.h"

namespace app::ui {

void ShowNetworkError(const std::string &text)
{
    static const std::string kCheck = "Do not show network errors again";
    if (COrvexwsApp *program = theApp())
        program->m_activity.ExtMsgBox(text, kShowNetworkErrorsKey, msgbox::kOk | msgbox::kIconExclamation,
                                      "Windows Network", nullptr, &kCheck);
}

void TestNetworkFolderChooser(QWidget *parent)
{
    transfer::SmbShare network(
        [parent](const std::string &server, const std::string &share) { return transfer::AskNetworkLoginBox(parent, server, share); });
    std::string path, workgroup, server;
    ChooseNetworkFolder(1, path, &workgroup, &server, transfer::NetworkBrowser(network, ShowNetworkError), parent);
}

} // namespace app::ui
