// The existing capture file's question; see CSaveCaptureDlg.h.
#include "app/frame/CSaveCaptureDlg.h"

#include "app/frame/CaptureFile.h"
#include "app/frame/CaptureStrings.h"

namespace app::ui {

CSaveCaptureDlg::CSaveCaptureDlg(QWidget *parent) : CTemplateDlg((RegisterCaptureStrings(), kTemplate), parent) {}

bool CSaveCaptureDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    SetDlgItemText(kFileName, m_strFileName);
    const int focus = m_nChoice == kAppendChoice ? kAppend : m_nChoice == kOverwriteChoice ? kOverwrite : IDCANCEL;
    // Space presses the focused button, which may erase the file: its focus is drawn from the
    // start, as after a Tab, not only once the user has moved it.
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget *button = GetDlgItem(focus))
        button->setFocus();
    return true;
}

void CSaveCaptureDlg::OnCommand(int id)
{
    if (id != kAppend && id != kOverwrite)
        return CTemplateDlg::OnCommand(id);
    m_nChoice = id == kAppend ? kAppendChoice : kOverwriteChoice;
    EndDialog(IDOK);
}

std::optional<int> AskCaptureModeDialog(QWidget *parent, const std::string &path, int mode)
{
    CSaveCaptureDlg dialog(parent);
    dialog.m_strFileName = path;
    dialog.m_nChoice = mode == capture::kAppend ? CSaveCaptureDlg::kAppendChoice : CSaveCaptureDlg::kOverwriteChoice;
    if (dialog.DoModal() != IDOK || dialog.m_nChoice == CSaveCaptureDlg::kNone)
        return std::nullopt;
    return dialog.m_nChoice == CSaveCaptureDlg::kAppendChoice ? capture::kAppend : capture::kOverwrite;
}

} // namespace app::ui
