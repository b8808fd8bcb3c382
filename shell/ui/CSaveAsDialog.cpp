// The save-profile dialog; see CSaveAsDialog.h.
#include "shell/ui/CSaveAsDialog.h"

#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "shell/ui/DialogStrings.h"

#include "platform/resources.h"

#include <filesystem>

namespace app::ui {

CSaveAsDialog::CSaveAsDialog(const std::string &defaultExtension, const std::string &filter, FindInstance findInstance,
                             uint32_t ownWindow, QWidget *parent)
    : CFileDlg(false, defaultExtension, {}, filter, kHelpId, parent), m_findInstance(std::move(findInstance)),
      m_ownWindow(ownWindow)
{}

bool CSaveAsDialog::OnFileNameOK()
{
    if (!parentWidget())
        return true;
    const std::string path = GetPathName();
    if (path.empty())
        return false;
    const uint32_t holder = m_findInstance ? m_findInstance(path) : 0;
    if (holder != 0 && holder != m_ownWindow) {
        QWSMessageBox(fillText(platform::resources::text(ids::kProfileInUse), {path}), msgbox::kOk);
        return false;
    }
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return QWSMessageBox(fillText(platform::resources::text(ids::kFileReplace), {path}),
                             msgbox::kYesNo | msgbox::kIconExclamation) != msgbox::kIdNo;
    return true;
}

} // namespace app::ui
