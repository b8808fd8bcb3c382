// The product dialog of the web update; see CProdUpdate.h.
#include "support/CProdUpdate.h"

#include "support/AuxFormat.h"
#include "support/CProduct.h"
#include "support/StrPrintf.h"
#include "support/SupportStrings.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace strings = support::strings;

namespace {
constexpr uint32_t kConfigNotify = 0x1;
}

CProdUpdate::CProdUpdate(const std::vector<CProduct *> &products, uint32_t configuration, QWidget *parent)
    : QDialog(parent), m_products(products), m_dwConfig(configuration)
{
    setWindowTitle("Products Available For Updating");
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(14);

    m_list = new QListWidget(this);
    m_list->setFont(fixed);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (size_t i = 0; i < m_products.size(); ++i) {
        auto *item = new QListWidgetItem(LineText(*m_products[i]), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_products[i]->m_bSelected ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, qulonglong(i));
    }
    // Listed by their lines, whatever order the update list gave.
    m_list->sortItems();
    m_list->setEnabled(!m_products.empty());

    m_info = new QLabel(this);
    m_info->setFont(fixed);
    m_info->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_info->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_info->setWordWrap(true);
    m_info->setMinimumSize(560, 170);

    m_notify = new QCheckBox("Please, check for products updates and notify on any available", this);
    m_notify->setChecked(m_dwConfig & kConfigNotify);

    m_moreInfo = new QPushButton("More Info", this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(m_moreInfo, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_moreInfo, &QPushButton::clicked, this, [this] { OnMoreInfo(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelChange(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Products:", this));
    layout->addWidget(m_list);
    layout->addWidget(m_info);
    layout->addWidget(m_notify);
    layout->addWidget(buttons);
    if (m_list->count())
        m_list->setCurrentRow(0);
    OnSelChange();
}

QString CProdUpdate::LineText(const CProduct &product)
{
    return QString::fromStdString(StrPrintf("%-40s%8u KB", product.m_name.c_str(), product.m_size / 1024));
}

CProduct *CProdUpdate::productOf(const QListWidgetItem *item) const
{
    const size_t i = item ? size_t(item->data(Qt::UserRole).toULongLong()) : m_products.size();
    return i < m_products.size() ? m_products[i] : nullptr;
}

CProduct *CProdUpdate::current() const
{
    return productOf(m_list->currentItem());
}

void CProdUpdate::OnSelChange()
{
    CProduct *p = current();
    m_moreInfo->setEnabled(p && !p->m_relNotes.empty());
    if (!p) {
        m_info->clear();
        return;
    }
    auto row = [](uint32_t label, const std::string &value) {
        return StrPrintf("%-20s", (strings::text(strings::kLabelProduct + label) + ":").c_str()) + value + "\n";
    };
    std::string version, installed;
    FmtVersionStr(p->m_version, version);
    if (p->m_installed)
        FmtVersionStr(p->m_installed, installed);
    else
        installed = strings::text(strings::kNotInstalled);
    const std::string text = row(1, version) + row(2, StrPrintf("%u KB", p->m_size / 1024)) + row(3, p->m_date) +
                             row(4, installed) + row(5, p->GetProdType()) + "\n" + p->m_description;
    m_info->setText(QString::fromStdString(text));
}

bool CProdUpdate::OnMoreInfo()
{
    CProduct *p = current();
    if (!p)
        return false;
    // Release notes are a page to read: only a web address over https, in the browser.
    const QUrl url(QString::fromStdString(p->m_relNotes), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

void CProdUpdate::accept()
{
    for (int i = 0; i < m_list->count(); ++i)
        if (CProduct *p = productOf(m_list->item(i)))
            p->m_bSelected = m_list->item(i)->checkState() == Qt::Checked;
    m_dwConfig = m_notify->isChecked() ? (m_dwConfig | kConfigNotify) : (m_dwConfig & ~kConfigNotify);
    QDialog::accept();
}
