// The save dialog of the capture-file command: the shell's file dialog with its Help button.
// It never asks about replacing a file: the capture choice asks whether to append or replace.
#pragma once

#include "shell/ui/CFileDlg.h"

namespace app::ui {

class CCaptureDialog : public CFileDlg {
public:
    static constexpr uint32_t kHelpId = 105;

    CCaptureDialog(bool open, const std::string &defaultExtension, const std::string &fileName,
                   const std::string &filter, QWidget *parent)
        : CFileDlg(open, defaultExtension, fileName, filter, kHelpId, parent)
    {}
};

} // namespace app::ui
