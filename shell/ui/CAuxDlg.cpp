// The pick-one dialog; see CAuxDlg.h.
#include "shell/ui/CAuxDlg.h"

#include <QListWidget>
#include <QTreeWidget>

namespace app::ui {

// Lets the user pick from a list or a tree that the caller filled before DoModal. OnInitDialog
// fills whichever control the template has, OnOK copies the current entry into the result members,
// and GetSelection reads them afterwards.
CAuxDlg::CAuxDlg(unsigned templateId, QWidget *parent) : CTemplateDlg(templateId, parent)
{
    m_strings.resize(5);
    m_items.reserve(5);
}

bool CAuxDlg::AddString(const std::string &text, int index)
{
    // Keeps the low 16 bits: 65537 lands in slot 1, and -1 in slot 65535, which grows the list to
    // 65536 slots.
    const size_t at = uint16_t(index);
    if (at >= m_strings.size())
        m_strings.resize(at + 1);
    m_strings[at] = text;
    // Counts calls, not filled slots: writing one slot twice gives 2, and the window opens.
    ++m_nStringCalls;
    return true;
}

bool CAuxDlg::AddTreeItem(const std::string &name, int &index, int parentIndex)
{
    // The count is 16 bits wide; a tree beyond it takes no more items.
    if (m_items.size() >= 0xFFFF)
        return true;
    // The position in m_items, which the caller hands back as parentIndex for the children.
    index = int(m_items.size());
    m_items.push_back(std::make_unique<CItemInfo>(CItemInfo{name, parentIndex}));
    return true;
}

int CAuxDlg::DoModal()
{
    if (m_nStringCalls != 1)
        return CTemplateDlg::DoModal();
    // The single string may sit in any slot, so the slots are searched for it.
    for (size_t i = 0; i < m_strings.size(); ++i)
        if (!m_strings[i].empty()) {
            m_strResult = m_strings[i];
            m_nResult = int(i);
            return IDOK;
        }
    return IDCANCEL;
}

int CAuxDlg::GetSelection(std::string &text) const
{
    text = m_strResult;
    return m_nResult;
}

bool CAuxDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    if (item<QListWidget>(kList))
        FillList();
    if (item<QTreeWidget>(kTree))
        FillTree();
    return true;
}

void CAuxDlg::FillList()
{
    auto *list = item<QListWidget>(kList);
    for (size_t i = 0; i < m_strings.size(); ++i) {
        if (m_strings[i].empty())
            continue;
        auto *entry = new QListWidgetItem(QString::fromStdString(m_strings[i]), list);
        // Rows and slots differ once empty texts are skipped: texts in slots 0 and 3 become rows 0
        // and 1, so the slot number travels with the row.
        entry->setData(Qt::UserRole, int(i));
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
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
        // The tree owns the new item. m_hItem only points to it, for attaching children and for
        // the selection below.
        info.m_hItem = parent ? new QTreeWidgetItem(parent->m_hItem, text) : new QTreeWidgetItem(tree, text);
    }
    tree->sortItems(0, Qt::AscendingOrder);
    // Sorting moves items without replacing them, so this selects the item added first, which need
    // not be the top row.
    if (!m_items.empty())
        tree->setCurrentItem(m_items.front()->m_hItem);
}

void CAuxDlg::OnOK()
{
    // The list takes precedence when a template has both controls. A tree choice sets only the
    // text and leaves m_nResult alone.
    if (auto *list = item<QListWidget>(kList)) {
        if (const QListWidgetItem *chosen = list->currentItem()) {
            m_strResult = chosen->text().toStdString();
            m_nResult = chosen->data(Qt::UserRole).toInt();
        }
    } else if (auto *tree = item<QTreeWidget>(kTree)) {
        if (const QTreeWidgetItem *chosen = tree->currentItem())
            m_strResult = chosen->text(0).toStdString();
    }
    CTemplateDlg::OnOK();
}

} // namespace app::ui
