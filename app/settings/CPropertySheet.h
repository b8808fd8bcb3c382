// Property sheets: a dialog of tabbed pages, each page a template dialog of its own. The sheet
// has OK and Cancel and no Apply button. OK asks the page in front to let go (its data
// exchange), then confirms every page that was opened, in order; a page that refuses keeps the
// sheet open in front. Cancel confirms nothing, so nothing of any page is stored.
#pragma once

#include "shell/ui/CTemplateDlg.h"

#include <QDialog>

#include <string>
#include <vector>

class QDialogButtonBox;
class QTabWidget;
class QVBoxLayout;

namespace app::ui {

class CPropertySheet;

class CPropertyPage : public CTemplateDlg {
public:
    // The tab shows the template's caption.
    explicit CPropertyPage(unsigned templateId);
    ~CPropertyPage() override;

    CPropertySheet *sheet() const { return m_sheet; }
    // The tab's title: the template's caption unless the page has its own.
    virtual std::string pageCaption() const;
    // True once the page was shown (its controls hold its values).
    bool isOpened() const { return m_opened; }

    // Leaving the page: its data exchange out of the controls; false keeps the user on it.
    virtual bool OnKillActive() { return UpdateData(true); }
    // The sheet's OK, after OnKillActive: the page stores its values.
    void OnOK() override {}

protected:
    bool OnInitDialog() override;
    // Escape inside a page is the sheet's Cancel.
    void OnCancel() override;

private:
    friend class CPropertySheet;
    CPropertySheet *m_sheet = nullptr;
    bool m_opened = false;
};

class CPropertySheet : public QDialog {
public:
    CPropertySheet(const std::string &caption, QWidget *parent);

    // The page stays owned by the caller and must outlive the sheet's run.
    void AddPage(CPropertyPage *page);
    void SetActivePage(int index);
    CPropertyPage *GetActivePage() const;
    int GetPageCount() const { return int(m_pages.size()); }

    // IDOK or IDCANCEL.
    virtual int DoModal();

protected:
    // The sheet's own part of OK, after every opened page stored its values.
    virtual void OnSheetOK() {}
    // Room above the tabs (a side banner).
    QVBoxLayout *layout() const { return m_layout; }

private:
    friend class CPropertyPage;
    void onOK();
    void onTabChanging(int index);
    // A page going away leaves the sheet quietly.
    void removePage(CPropertyPage *page);

    QVBoxLayout *m_layout;
    QTabWidget *m_tabs;
    QDialogButtonBox *m_buttons;
    std::vector<CPropertyPage *> m_pages;
    int m_current = -1;
};

} // namespace app::ui
