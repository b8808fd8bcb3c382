// The tree of named items; see CAuxDlg.h.
#include "shell/ui/CAuxDlg.h"

#include <QTreeWidget>

namespace app::ui {

CAuxDlg::CAuxDlg(unsigned templateId, QWidget *parent) : CTemplateDlg(templateId, parent) { m_items.reserve(5); }

bool CAuxDlg::AddTreeItem(const std::string &name, int &index, int parentIndex)
{
    // The count is 16 bits wide; a tree beyond it takes no more items.
    if (m_items.size() >= 0xFFFF)
        return true;
    index = int(m_items.size());
    m_items.push_back(std::make_unique<CItemInfo>(CItemInfo{name, parentIndex}));
    return true;
}

bool CAuxDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    if (item<QTreeWidget>(kTree))
        FillTree();
    return true;
}

void CAuxDlg::FillTree()
{
    auto *tree = item<QTreeWidget>(kTree);
    for (size_t i = 0; i < m_items.size(); ++i) {
        CItemInfo &info = *m_items[i];
        // Only a parent inserted before the child takes it; any other goes to the root.
        const CItemInfo *parent =
            info.m_nParent >= 0 && size_t(info.m_nParent) < i ? m_items[size_t(info.m_nParent)].get() : nullptr;
        const QStringList text{QString::fromStdString(info.m_strName)};
        info.m_hItem = parent ? new QTreeWidgetItem(parent->m_hItem, text) : new QTreeWidgetItem(tree, text);
    }
    tree->sortItems(0, Qt::AscendingOrder);
    if (!m_items.empty())
        tree->setCurrentItem(m_items.front()->m_hItem);
}

} // namespace app::ui
