// The pick-one dialog: the caller fills it with strings at indexes of its choice (shown in
// list box 1173) or with a hierarchy of named items (tree 1181), runs it, and reads back the
// chosen text and a number. The template has one of the two controls.
#pragma once

#include "shell/ui/CTemplateDlg.h"

#include <memory>
#include <string>
#include <vector>

class QTreeWidgetItem;

namespace app::ui {

// One item of the tree: its text, its own index in the dialog's items and its parent's.
class CItemInfo {
public:
    CItemInfo(std::string name, int value, int parentIndex)
        : m_strName(std::move(name)), m_nValue(value), m_nParent(parentIndex)
    {}
    std::string m_strName;
    int m_nValue;
    int m_nParent; // -1: top level
    QTreeWidgetItem *m_hItem = nullptr;
};

class CAuxDlg : public CTemplateDlg {
public:
    static constexpr unsigned kDeviceList = 208, kMixerTree = 209;
    static constexpr int kList = 1173, kTree = 1181;

    CAuxDlg(unsigned templateId, QWidget *parent = nullptr);

    // Puts the text at the index (taken as 16 bits), growing the array.
    bool AddString(const std::string &text, int index);
    // Appends an item under the parent (-1: at the top); its index comes back in index.
    bool AddTreeItem(const std::string &name, int &index, int parentIndex);
    // With exactly one AddString no window shows: its first non-empty entry is the choice
    // (IDOK), or there is none (IDCANCEL).
    int DoModal() override;
    // The chosen text; returns the chosen number (0 until something is chosen).
    int GetSelection(std::string &text) const;
    CItemInfo *GetItem(int index) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void FillTree();

    std::vector<std::string> m_strings = std::vector<std::string>(5);
    int m_nStrings = 0;
    std::vector<std::unique_ptr<CItemInfo>> m_items;
    std::string m_strResult;
    int m_nResult = 0;
};

} // namespace app::ui
