// The shell's file dialogs: Qt's own file dialog (the same on every desktop, so tests can fill
// it) with a Help button, and a check of the chosen name before the dialog accepts it.
#pragma once

#include <QFileDialog>

#include <cstdint>
#include <string>

namespace app::ui {

class CFileDlg : public QFileDialog {
public:
    // open: an open dialog, else a save dialog; filter: Qt's form ("Text (*.txt);;Bitmaps
    // (*.bmp)"), as the resource texts give it; helpId: what the Help button asks for (0: no Help button).
    CFileDlg(bool open, const std::string &defaultExtension, const std::string &fileName, const std::string &filter,
             uint32_t helpId, QWidget *parent);

    // The chosen file's full path.
    std::string GetPathName() const;

protected:
    // The chosen name passed the dialog's own checks: false keeps the dialog open.
    virtual bool OnFileNameOK() { return true; }
    void done(int result) override;
};

} // namespace app::ui
