// A dialog that shows a hierarchy of named items in its tree (control 1181): the caller adds
// the items, each under a parent added before it, and runs it.
#pragma once

#include "shell/ui/CTemplateDlg.h"

#include <memory>
#include <string>
#include <vector>

class QTreeWidgetItem;

namespace app::ui {

// One item of the tree: its text and its parent's index in the dialog's items.
struct CItemInfo {
    std::string m_strName;
    int m_nParent; // -1: top level
    QTreeWidgetItem *m_hItem = nullptr;
};

class CAuxDlg : public CTemplateDlg {
public:
    static constexpr unsigned kMixerTree = 209;
    static constexpr int kTree = 1181;

    CAuxDlg(unsigned templateId, QWidget *parent = nullptr);

    // Appends an item under the parent (-1: at the top); its index comes back in index.
    bool AddTreeItem(const std::string &name, int &index, int parentIndex);

protected:
    bool OnInitDialog() override;

private:
    void FillTree();

    std::vector<std::unique_ptr<CItemInfo>> m_items;
};

} // namespace app::ui
