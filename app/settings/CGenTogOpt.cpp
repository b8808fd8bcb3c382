// The check-box tree page; see CGenTogOpt.h.
#include "app/settings/CGenTogOpt.h"

#include "app/settings/SettingsStrings.h"

#include <QTreeWidget>

namespace app::ui {

// Turns a flat list of labelled items into a tree of check boxes and copies the checks back into
// the caller's vector on OK. OnInitDialog builds one node per item and keeps it in m_handles at
// the item's own index, which isModified and OnOK use to pair nodes with m_states. m_states is a
// reference, so the caller's vector must outlive the page.
CGenTogOpt::CGenTogOpt(std::string caption, std::string description, std::vector<ToggleItem> items,
                       std::vector<int> &states)
    : CPropertyPage((RegisterSettingsStrings(), tpl::kTogglePage)), m_caption(std::move(caption)),
      m_description(std::move(description)), m_items(std::move(items)), m_states(states)
{
    m_states.resize(m_items.size(), 0);
}

bool CGenTogOpt::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    auto *tree = item<QTreeWidget>(1199);
    if (!tree)
        return true;
    m_handles.assign(m_items.size(), nullptr);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const int parent = m_items[i].parent;
        // A parent counts only if it stands earlier in the list: item 3 with parent 5 lands on the
        // top level.
        QTreeWidgetItem *above =
            parent >= 0 && size_t(parent) < m_items.size() && size_t(parent) < i ? m_handles[size_t(parent)] : nullptr;
        auto *node = above ? new QTreeWidgetItem(above) : new QTreeWidgetItem(tree);
        node->setText(0, QString::fromStdString(m_items[i].label));
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, m_states[i] ? Qt::Checked : Qt::Unchecked);
        m_handles[i] = node;
    }
    // Sorting moves the nodes, not the entries of m_handles.
    tree->sortItems(0, Qt::AscendingOrder);
    tree->expandAll();
    SetDlgItemText(1201, m_description);
    return true;
}

bool CGenTogOpt::isModified() const
{
    for (size_t i = 0; i < m_handles.size(); ++i)
        if ((m_handles[i]->checkState(0) == Qt::Checked) != (m_states[i] != 0))
            return true;
    return false;
}

void CGenTogOpt::OnOK()
{
    for (size_t i = 0; i < m_handles.size(); ++i)
        m_states[i] = m_handles[i]->checkState(0) == Qt::Checked ? 1 : 0;
}

} // namespace app::ui
