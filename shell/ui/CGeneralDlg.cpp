// Context help of the shell's dialogs; see CGeneralDlg.h.
#include "shell/ui/CGeneralDlg.h"

#include "shell/ui/ContextHelp.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

namespace app::ui {

namespace {

// The control id of a widget of the dialog (0 for the dialog and unnumbered widgets).
int controlIdOf(const QWidget *w, const QWidget *dialog)
{
    // Climbs to the nearest numbered ancestor, because the focus or the mouse may be on an inner
    // part of a control. A null widget gives 0.
    for (; w && w != dialog; w = w->parentWidget())
        if (const QVariant id = w->property("ctlId"); id.isValid())
            return id.toInt();
    return 0;
}

} // namespace

// The help table is only viewed, not copied, so it must outlive the dialog.
CGeneralDlg::CGeneralDlg(unsigned templateId, std::span<const HelpPair> helpIds, QWidget *parent)
    : CTemplateDlg(templateId, parent), m_helpIds(helpIds)
{}

const HelpPair *CGeneralDlg::find(int controlId) const
{
    for (const HelpPair &pair : m_helpIds) {
        // A zero id ends the table early, so entries behind it are not found and a search for 0
        // gives null.
        if (pair.controlId == 0)
            break;
        if (int(pair.controlId) == controlId)
            return &pair;
    }
    return nullptr;
}

bool CGeneralDlg::OnHelpInfo(int controlId)
{
    if (const HelpPair *pair = find(controlId))
        WinHelp(HelpCommand::ControlHelp, pair->context);
    return true;
}

void CGeneralDlg::OnContextMenu(int controlId)
{
    const HelpPair *pair = find(controlId);
    // Context 0 is passed for the dialog background, OK and Cancel when they have no entry.
    // Another control without an entry gets no help menu.
    if (pair || controlId == 0 || controlId == IDOK || controlId == IDCANCEL)
        WinHelp(HelpCommand::ContextMenu, pair ? pair->context : 0);
}

void CGeneralDlg::OnCommand(int id)
{
    // Other ids end here, so a derived class that overrides this must call it to keep its Help
    // button working.
    if (id == IDHELP)
        WinHelp(HelpCommand::Context, kDialogHelpBase + helpId());
}

void CGeneralDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        // With no focused widget the id is 0, which finds no entry, and the key is still used up.
        OnHelpInfo(controlIdOf(focusWidget(), this));
        event->accept();
        return;
    }
    CTemplateDlg::keyPressEvent(event);
}

void CGeneralDlg::contextMenuEvent(QContextMenuEvent *event)
{
    OnContextMenu(controlIdOf(childAt(event->pos()), this));
    event->accept();
}

} // namespace app::ui
