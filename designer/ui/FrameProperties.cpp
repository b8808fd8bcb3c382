// The designer window's side of the property pane: the pane shows the current item of the
// shown dialog, and its changes run on that dialog's undo list.
#include <QTreeWidget>

#include "designer/ui/CFrameDlg.h"
#include "designer/ui/CResourceViewBar.h"

namespace designer::ui {

void CFrameDlg::SyncPropertyPane()
{
    if (m_properties)
        m_properties->SyncPropertyPane();
}

bool CFrameDlg::ApplyStatusPanel()
{
    return !m_properties || m_properties->ApplyStatusPanel();
}

void CFrameDlg::SyncResourceName()
{
    if (CQhRes *res = ShownDialog())
        if (QTreeWidgetItem *item = m_resourceView->ItemOf(res); item && item->text(0).toStdString() != res->name)
            item->setText(0, QString::fromStdString(res->name));
}

void CFrameDlg::RunPropertyCommand(std::unique_ptr<UndoCommand> command, bool onSurface)
{
    CQhRes *res = ShownDialog();
    if (!res)
        return;
    res->undo.Execute(std::move(command));
    // The options only the host's run time uses leave the controls on the surface as they are.
    if (onSurface)
        m_surface->Refresh();
    else if (m_surface->overlay())
        m_surface->overlay()->update();
    SyncResourceName();
    UpdateStatusPanes();
    UpdateTitle(false);
}

void CFrameDlg::PaneChangedSelection()
{
    if (m_surface->overlay())
        m_surface->overlay()->update();
    UpdateStatusPanes();
    UpdateCommands();
}

void CFrameDlg::PaneChangedForm()
{
    UpdateStatusPanes();
    UpdateTitle(false);
}

} // namespace designer::ui
