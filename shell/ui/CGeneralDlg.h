// The base of most of the shell's dialogs: a template dialog with context help driven by a
// table of (control id, help context) pairs. F1 on a control of the table and a right click on
// one of them (or on OK, Cancel or the dialog itself) ask for its help; the Help button asks
// for the dialog's own help id.
#pragma once

#include "shell/ui/CTemplateDlg.h"

#include <cstdint>
#include <span>

namespace app::ui {

struct HelpPair {
    uint32_t controlId;
    uint32_t context;
};

// A dialog's Help button asks for this plus the dialog's help id.
inline constexpr uint32_t kDialogHelpBase = 0x20000;

class CGeneralDlg : public CTemplateDlg {
public:
    // helpIds is static data of the derived dialog.
    CGeneralDlg(unsigned templateId, std::span<const HelpPair> helpIds, QWidget *parent);

    // A help request (F1) on the control: true (handled) whether or not it has help.
    bool OnHelpInfo(int controlId);
    // A right click on the control (0: the dialog itself).
    void OnContextMenu(int controlId);

protected:
    // The Help button (IDHELP): the dialog's help id, 0 when it has none.
    virtual uint32_t helpId() const { return 0; }
    void OnCommand(int id) override;

    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    const HelpPair *find(int controlId) const;
    std::span<const HelpPair> m_helpIds;
};

} // namespace app::ui
