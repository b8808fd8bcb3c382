// The network folder chooser; see CWinDirDlg.h.
#include "shell/ui/CWinDirDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace app::ui {

namespace {

constexpr int kServerItem = 2, kShareItem = 3;

std::string displayName(int keepCase, std::string name)
{
    const bool allCaps = std::ranges::any_of(name, [](char c) { return std::isupper(static_cast<unsigned char>(c)); }) &&
                         std::ranges::none_of(name, [](char c) { return std::islower(static_cast<unsigned char>(c)); });
    if (keepCase || !allCaps)
        return name;
    for (size_t i = 1; i < name.size(); ++i)
        name[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
    return name;
}

QString qs(const std::string &s) { return QString::fromStdString(s); }

} // namespace

CWinDirDlg::CWinDirDlg(int keepCase, std::vector<NetworkMount> mounts, std::string server, std::string path,
                       QWidget *parent)
    : QDialog(parent), m_keepCase(keepCase), m_mounts(std::move(mounts)), m_path(std::move(path)),
      m_server(std::move(server))
{
    setObjectName("NetworkFolder");
    setWindowTitle("Network Folder");
    auto *layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setSortingEnabled(true);
    m_tree->sortByColumn(0, Qt::AscendingOrder);
    m_edit = new QLineEdit(qs(m_path), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(new QLabel("Shared folders of the network mounts:", this));
    layout->addWidget(m_tree);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_path = m_edit->text().toStdString();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    QTreeWidgetItem *preselect = nullptr;
    for (const NetworkMount &mount : m_mounts) {
        const QString serverName = qs(displayName(m_keepCase, mount.server));
        QTreeWidgetItem *serverItem = nullptr;
        for (int i = 0; i < m_tree->topLevelItemCount() && !serverItem; ++i)
            if (m_tree->topLevelItem(i)->text(0) == serverName)
                serverItem = m_tree->topLevelItem(i);
        if (!serverItem) {
            serverItem = new QTreeWidgetItem(m_tree, {serverName});
            serverItem->setData(0, Qt::UserRole, kServerItem);
            serverItem->setData(0, Qt::UserRole + 1, qs("\\\\" + mount.server));
        }
        auto *share = new QTreeWidgetItem(serverItem, {qs(displayName(m_keepCase, UncName(mount).substr(3 + mount.server.size())))});
        share->setData(0, Qt::UserRole, kShareItem);
        share->setData(0, Qt::UserRole + 1, qs(UncName(mount)));
        share->setToolTip(0, qs(mount.mountPoint.string()));
        if (!m_path.empty() && QString::compare(qs(UncName(mount)), qs(m_path), Qt::CaseInsensitive) == 0)
            preselect = share;
    }
    m_tree->expandAll();
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { BuildSelectedPath(); });
    m_ok->setEnabled(false);
    if (preselect)
        m_tree->setCurrentItem(preselect);
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) { m_ok->setEnabled(!text.isEmpty()); });
}

void CWinDirDlg::BuildSelectedPath()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const bool share = item && item->data(0, Qt::UserRole).toInt() == kShareItem;
    if (share) {
        m_edit->setText(item->data(0, Qt::UserRole + 1).toString());
        m_server = item->parent()->data(0, Qt::UserRole + 1).toString().mid(2).toStdString();
    }
    m_ok->setEnabled(share);
}

bool ChooseNetworkFolder(int keepCase, std::string &path, std::string *server, QWidget *parent,
                         std::vector<NetworkMount> mounts)
{
    CWinDirDlg dialog(keepCase, std::move(mounts), server ? *server : std::string(), path, parent);
    if (dialog.exec() == QDialog::Accepted) {
        path = dialog.path();
        if (server)
            *server = dialog.server();
    }
    return !path.empty();
}

} // namespace app::ui
