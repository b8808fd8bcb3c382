// The pick-one dialog: the caller fills it with strings, shown in its list box (control 1173,
// template 208), or with a hierarchy of named items, shown in its tree (control 1181, template
// 209), runs it and reads back the text chosen and the number the caller gave it.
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
    static constexpr unsigned kPickList = 208, kMixerTree = 209;
    static constexpr int kList = 1173, kTree = 1181;

    CAuxDlg(unsigned templateId, QWidget *parent = nullptr);

    // Puts the text at that index of the string list (the index is 16 bits wide); the list
    // box shows the texts that are not empty in index order, and choosing one gives its index.
    bool AddString(const std::string &text, int index);
    // Appends an item under the parent (-1: at the top); its index comes back in index.
    bool AddTreeItem(const std::string &name, int &index, int parentIndex);

    // With exactly one string added there is nothing to choose: no window opens, and that
    // string is the choice (IDCANCEL when it is empty).
    int DoModal() override;
    // The text chosen; the result is its number (0 while nothing was chosen).
    int GetSelection(std::string &text) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void FillList();
    void FillTree();

    std::vector<std::string> m_strings;
    int m_nStringCalls = 0;
    std::vector<std::unique_ptr<CItemInfo>> m_items;
    std::string m_strResult;
    int m_nResult = 0;
};

} // namespace app::ui
