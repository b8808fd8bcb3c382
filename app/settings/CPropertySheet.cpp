// Property sheets and their pages; see CPropertySheet.h.
#include "app/settings/CPropertySheet.h"

#include "shell/ui/DialogTemplate.h"

#include "platform/resources.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace app::ui {

// Runs a set of template dialogs as the tabs of one modal dialog. A page gets its back pointer to
// the sheet when it is added, and its destructor uses that pointer to take itself off again.
// m_current holds the page the user is on and changes only after that page has let go, so a tab
// change can still be undone. OK works in two passes: the opened pages must first agree to let go,
// and only then do they store.
CPropertyPage::CPropertyPage(unsigned templateId) : CTemplateDlg(templateId, nullptr)
{
    setWindowFlags(Qt::Widget);
    setMinimumSize(size());
}

CPropertyPage::~CPropertyPage()
{
    if (m_sheet)
        m_sheet->removePage(this);
}

std::string CPropertyPage::pageCaption() const
{
    const DlgTemplate *t = FindDialogTemplate(templateId());
    return std::string(t && t->captionId ? platform::resources::text(t->captionId) : std::string_view());
}

bool CPropertyPage::OnInitDialog()
{
    m_opened = true;
    return CTemplateDlg::OnInitDialog();
}

void CPropertyPage::OnCancel()
{
    if (m_sheet)
        m_sheet->reject();
}

CPropertySheet::CPropertySheet(const std::string &caption, QWidget *parent)
    : QDialog(parent), m_layout(new QVBoxLayout(this)), m_tabs(new QTabWidget(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(QString::fromStdString(caption));
    m_layout->addWidget(m_tabs);
    m_layout->addWidget(m_buttons);
    m_buttons->button(QDialogButtonBox::Ok)->setObjectName("ctl1");
    m_buttons->button(QDialogButtonBox::Cancel)->setObjectName("ctl2");
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] { onOK(); });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { onTabChanging(index); });
}

void CPropertySheet::AddPage(CPropertyPage *page)
{
    page->m_sheet = this;
    m_pages.push_back(page);
    m_tabs->addTab(page, QString::fromStdString(page->pageCaption()));
    if (m_current < 0)
        m_current = 0;
}

void CPropertySheet::removePage(CPropertyPage *page)
{
    // removeTab can move the current index and emit currentChanged, which would run onTabChanging
    // while the page is being destroyed. The index is read back at the end instead, and is -1 once
    // no tab is left.
    const QSignalBlocker block(m_tabs);
    m_tabs->removeTab(m_tabs->indexOf(page));
    page->setParent(nullptr);
    std::erase(m_pages, page);
    m_current = m_tabs->currentIndex();
}

void CPropertySheet::SetActivePage(int index)
{
    if (index >= 0 && index < GetPageCount()) {
        // Set before the tab widget moves, so onTabChanging finds the index equal to m_current and
        // returns without asking the page left behind.
        m_current = index;
        m_tabs->setCurrentIndex(index);
    }
}

CPropertyPage *CPropertySheet::GetActivePage() const
{
    return m_current >= 0 && m_current < GetPageCount() ? m_pages[size_t(m_current)] : nullptr;
}

void CPropertySheet::onTabChanging(int index)
{
    if (index == m_current || index < 0)
        return;
    // A page that refuses to let go stays in front.
    CPropertyPage *leaving = GetActivePage();
    // currentChanged arrives after the switch, so a refusal has to switch back: going from tab 0
    // to tab 2, a refusing page 0 is put in front again and m_current stays 0.
    if (leaving && leaving->isOpened() && !leaving->OnKillActive()) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(m_current);
        return;
    }
    m_current = index;
}

void CPropertySheet::onOK()
{
    CPropertyPage *front = GetActivePage();
    if (front && front->isOpened() && !front->OnKillActive())
        return;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        CPropertyPage *page = m_pages[i];
        // The front page has already been asked, and a page that was never opened has not run
        // OnInitDialog, so its controls are not read.
        if (page != front && page->isOpened() && !page->OnKillActive()) {
            SetActivePage(int(i));
            return;
        }
    }
    for (CPropertyPage *page : m_pages)
        if (page->isOpened())
            page->OnOK();
    OnSheetOK();
    done(IDOK);
}

int CPropertySheet::DoModal() { return exec() == IDOK ? IDOK : IDCANCEL; }

} // namespace app::ui
