// What the main frame's status bar and tool bar show, read from their widgets as a user sees
// them.
#pragma once

#include "app/frame/CMainFrame.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>

#include <string>
#include <vector>

namespace app::ui::framebars {

inline std::string paneText(const CMainFrame &frame, int paneId)
{
    const QLabel *pane = frame.findChild<QLabel *>(QString("pane%1").arg(paneId));
    return pane ? pane->text().toStdString() : std::string();
}

// The tool bar's command ids in their order, 0 for a separator.
inline std::vector<int> toolBarButtons(const CMainFrame &frame)
{
    std::vector<int> ids;
    for (QAction *item : frame.toolBar()->actions())
        ids.push_back(item->isSeparator() ? 0 : item->data().toInt());
    return ids;
}

} // namespace app::ui::framebars
