// What the user sees of the program's own widgets, found in their widget trees: a menu's
// action for a command id, a message box's buttons in their row and the default among them.
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <vector>

#include "remotegui/widgets/CWMMenu.h"
#include "remotegui/widgets/CwmMsgBox.h"

namespace remotegui::test {

// The command's action in the bar or the context menu as the menu shows it; none when missing.
inline QAction *ShownAction(CWMMenu &menu, uint32_t id)
{
    QWidget *root = menu.GetPopupFlag() ? static_cast<QWidget *>(menu.GetTrackMenu(true)) : menu.menuBar();
    if (!root)
        return nullptr;
    for (QAction *a : root->findChildren<QAction *>())
        if (!a->isSeparator() && !a->menu() && a->data().isValid() && a->data().toUInt() == id)
            return a;
    return nullptr;
}

// The buttons' ids (their object names) in the order the row shows them.
inline std::vector<int> ShownButtons(const CwmMsgBox &box)
{
    std::vector<int> ids;
    for (const QPushButton *b : box.findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        ids.push_back(b->objectName().toInt());
    return ids;
}

// The id of the button Enter presses; 0 when none is the default.
inline int DefaultButton(const CwmMsgBox &box)
{
    for (const QPushButton *b : box.findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (b->isDefault())
            return b->objectName().toInt();
    return 0;
}

} // namespace remotegui::test
