// A page of labelled check boxes shown as a tree: a flat list, or items with parents (the
// menu's items under their submenus). Siblings are sorted by their labels. The states belong
// to the caller: the page shows them and writes the checks back on OK.
#pragma once

#include "app/settings/CPropertySheet.h"

#include <string>
#include <vector>

class QTreeWidgetItem;

namespace app::ui {

struct ToggleItem {
    std::string label;
    int parent = -1; // index of the parent item; -1 (or not below the count) for the top level
};

class CGenTogOpt : public CPropertyPage {
public:
    // states: one entry per item (0/1), owned by the caller.
    CGenTogOpt(std::string caption, std::string description, std::vector<ToggleItem> items,
               std::vector<int> &states);

    std::string pageCaption() const override { return m_caption; }
    // The tree item of an entry, once the page was opened.
    QTreeWidgetItem *treeItem(size_t index) const { return index < m_handles.size() ? m_handles[index] : nullptr; }
    // Some check differs from the states.
    bool isModified() const;

    void OnOK() override;

protected:
    bool OnInitDialog() override;

private:
    std::string m_caption, m_description;
    std::vector<ToggleItem> m_items;
    std::vector<int> &m_states;
    std::vector<QTreeWidgetItem *> m_handles;
};

} // namespace app::ui
