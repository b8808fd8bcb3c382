// The save dialog of the command that saves the profile under a new name. Before it accepts a
// name it makes sure no other running instance has that profile open, and it asks before an
// existing file is replaced.
#pragma once

#include "shell/ui/CFileDlg.h"

#include <cstdint>
#include <functional>

namespace app::ui {

class CSaveAsDialog : public CFileDlg {
public:
    // The instance window that has the profile open (0: none).
    using FindInstance = std::function<uint32_t(const std::string &profile)>;
    // The Help button's id: the command's own number.
    static constexpr uint32_t kHelpId = 404;

    // ownWindow: this instance's window, whose own profile may be chosen.
    CSaveAsDialog(const std::string &defaultExtension, const std::string &filter, FindInstance findInstance,
                  uint32_t ownWindow, QWidget *parent);

protected:
    bool OnFileNameOK() override;

private:
    FindInstance m_findInstance;
    uint32_t m_ownWindow;
};

} // namespace app::ui
