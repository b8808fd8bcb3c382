// The network folder chooser; see CWinDirDlg.h.
#include "shell/ui/CWinDirDlg.h"

#include "shell/ProgramUtils.h"
#include "shell/ui/NetworkMounts.h"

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

// Lets the user pick a shared folder from a lazily filled tree or type its path. The constructor
// fills the top level, connects the signals and then preselects the given names; opening an item
// asks the browser for the level below it. Selecting an item writes its path into the edit field,
// and the field's text is what finish takes as the result. BuildSelectedPath and editChanged
// together decide whether OK is enabled. The workgroup and server come from the selected item,
// even when the path was typed.
constexpr std::string_view kScheme = "smb://";
constexpr int kTypeRole = Qt::UserRole;

QString qs(const std::string &s) { return QString::fromStdString(s); }

bool sameNoCase(const QString &a, const std::string &b) { return QString::compare(a, qs(b), Qt::CaseInsensitive) == 0; }

int typeOf(const QTreeWidgetItem *item) { return item ? item->data(0, kTypeRole).toInt() : 0; }

// The text of the nearest item of this display type at or above item.
std::string nearest(const QTreeWidgetItem *item, int type)
{
    // Begins with item itself, so a server yields its own name; an empty string means that no such
    // level lies on the way up.
    for (; item; item = item->parent())
        if (typeOf(item) == type)
            return item->text(0).toStdString();
    return {};
}

} // namespace

std::string NetDisplayName(int keepCase, const std::string &remoteName, const std::string &parentName)
{
    if (remoteName.empty())
        return {};
    std::string name = remoteName;
    if (!parentName.empty()) {
        // std::search, not std::ranges::search: clang 14 cannot form the latter's subrange
        // over libstdc++ 12's string iterators.
        const auto found = std::search(remoteName.begin(), remoteName.end(), parentName.begin(),
                                       parentName.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
        if (found != remoteName.end())
            name = remoteName.size() > parentName.size() + 1 ? remoteName.substr(parentName.size() + 1) : std::string();
    }
    if (!keepCase) {
        if (name.starts_with(kScheme)) {
            // As "\\SERVER" becomes "\\server": the server's name is all in small letters.
            std::string host = name.substr(kScheme.size());
            if (std::ranges::none_of(host, [](unsigned char c) { return std::islower(c); }))
                std::ranges::transform(host, host.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            name = std::string(kScheme) + host;
        } else {
            name = InitialCapIfUpper(name);
        }
    }
    return name.substr(0, 259);
}

CWinDirDlg::CWinDirDlg(int keepCase, WinNetBrowser browse, std::string workgroup, std::string server, std::string path,
                       const std::vector<std::string> &knownServers, QWidget *parent)
    : QDialog(parent), m_keepCase(keepCase), m_browse(std::move(browse)), m_path(std::move(path)),
      m_workgroup(std::move(workgroup)), m_server(std::move(server))
{
    setObjectName("NetworkFolder");
    setWindowTitle("Network Folder");
    auto *layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("ctl1181");
    m_tree->setHeaderHidden(true);
    m_tree->setSortingEnabled(true);
    m_tree->sortByColumn(0, Qt::AscendingOrder);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName("ctl1099");
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName("ctl1");
    layout->addWidget(new QLabel("Workgroups, servers and their shared folders:", this));
    layout->addWidget(m_tree);
    layout->addWidget(new QLabel("Folder (smb://server/share):", this));
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    resize(420, 380);

    m_ok->setEnabled(false);
    std::vector<NetResource> top;
    // Empty server and workgroup names ask for the top level. A failed enumeration counts as an
    // empty one, so the known servers can still be shown.
    if (m_browse)
        top = m_browse({}, {}).value_or(std::vector<NetResource>{});
    for (const std::string &known : knownServers)
        if (std::ranges::none_of(top, [&](const NetResource &r) { return sameNoCase(qs(r.remoteName), known); }))
            top.push_back({netres::kServer, known, {}});
    insertResources(nullptr, top, {});

    // The signals must be connected before the preselection below, which relies on itemExpanded to
    // load each level and on currentItemChanged to note the names.
    connect(buttons, &QDialogButtonBox::accepted, this, &CWinDirDlg::finish);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &CWinDirDlg::expand);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        m_path = BuildSelectedPath();
        // Setting the text runs editChanged, which finds it equal to the selected path and so
        // keeps the OK state that BuildSelectedPath chose.
        m_edit->setText(qs(m_path));
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_ok->isEnabled())
            finish();
    });
    connect(m_edit, &QLineEdit::textChanged, this, &CWinDirDlg::editChanged);

    // The given names preselect, each below the one before; a network without workgroups
    // has its servers at the top.
    // (Copies: each selection made notes the names of the item selected.)
    const std::string given = m_path, workgroupGiven = m_workgroup, serverGiven = m_server;
    if (!given.empty())
        m_edit->setText(qs(given));
    QTreeWidgetItem *at = nullptr;
    // Each step searches below the item found by the one before, and the chain stops at the first
    // name not found. Without a workgroup, at is still null and the server is sought in the whole
    // tree. The path is shortened as insertResources shortened the share's text, or the two would
    // not match.
    if ((workgroupGiven.empty() || preselect(at, workgroupGiven)) && !serverGiven.empty() &&
        preselect(at, serverGiven) && !given.empty())
        preselect(at, NetDisplayName(m_keepCase, given, at->text(0).toStdString()));
    // A path the tree does not hold stays as given.
    if (!given.empty())
        m_edit->setText(qs(given));
}

void CWinDirDlg::insertResources(QTreeWidgetItem *under, const std::vector<NetResource> &resources,
                                 const std::string &parentName)
{
    for (const NetResource &r : resources) {
        const std::string text = NetDisplayName(m_keepCase, r.remoteName, parentName);
        if (text.empty())
            continue;
        auto *item = under ? new QTreeWidgetItem(under, {qs(text)}) : new QTreeWidgetItem(m_tree, {qs(text)});
        item->setData(0, kTypeRole, r.displayType);
        if (!r.comment.empty())
            item->setToolTip(0, qs(r.comment));
        // Shows the expander although no children are loaded yet; without it the user could not
        // open the item and so trigger its enumeration.
        if (r.displayType != netres::kShare)
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
}

void CWinDirDlg::expand(QTreeWidgetItem *item)
{
    // The old children go first, or opening an item a second time would list them twice.
    for (QTreeWidgetItem *child : item->takeChildren())
        delete child;
    const std::string server = nearest(item, netres::kServer), workgroup = nearest(item, netres::kDomain);
    if (m_browse)
        if (const auto level = m_browse(server, workgroup))
            insertResources(item, *level, server);
    item->sortChildren(0, Qt::AscendingOrder);
}

std::string CWinDirDlg::BuildSelectedPath()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    std::string path;
    if (item) {
        path = item->text(0).toStdString();
        if (typeOf(item) == netres::kShare) {
            std::string server = nearest(item, netres::kServer);
            if (!server.ends_with('/'))
                server += '/';
            path = server + path;
        }
        // Notes the names as a side effect, also when called from editChanged; with no current
        // item the earlier ones stay.
        m_workgroup = nearest(item, netres::kDomain);
        m_server = nearest(item, netres::kServer);
    }
    m_ok->setEnabled(!item || typeOf(item) == netres::kShare);
    return path;
}

void CWinDirDlg::editChanged(const QString &text)
{
    m_path = text.toStdString();
    // BuildSelectedPath sets OK for the selection first. Only text that differs from the selected
    // path overrides that: a typed path enables OK although a workgroup is selected, and a cleared
    // field disables it although a share is.
    if (!sameNoCase(text, BuildSelectedPath()))
        m_ok->setEnabled(!text.isEmpty());
}

void CWinDirDlg::finish()
{
    m_path = m_edit->text().toStdString();
    if (m_path.empty())
        m_path = BuildSelectedPath();
    accept();
}

QTreeWidgetItem *CWinDirDlg::find(QTreeWidgetItem *from, const std::string &name) const
{
    const int count = from ? from->childCount() : m_tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *item = from ? from->child(i) : m_tree->topLevelItem(i);
        if (sameNoCase(item->text(0), name))
            return item;
        // Searches only items already loaded; it does not enumerate unopened levels, so preselect
        // opens an item before the next search goes below it.
        if (QTreeWidgetItem *below = find(item, name))
            return below;
    }
    return nullptr;
}

bool CWinDirDlg::preselect(QTreeWidgetItem *&from, const std::string &name)
{
    QTreeWidgetItem *item = find(from, name);
    if (!item)
        return false;
    // Expanding calls expand at once, so the children exist when the caller searches below from.
    // On failure from is left as it was.
    item->setExpanded(true);
    m_tree->setCurrentItem(item);
    from = item;
    return true;
}

bool ChooseNetworkFolder(int keepCase, std::string &path, std::string *workgroup, std::string *server,
                         const WinNetBrowser &browse, QWidget *parent)
{
    std::vector<std::string> known = MountedSmbServers(ReadNetworkMounts());
    if (server && !server->empty())
        known.insert(known.begin(), *server);
    CWinDirDlg dialog(keepCase, browse, workgroup ? *workgroup : std::string(), server ? *server : std::string(), path,
                      known, parent);
    // After a cancel the caller's three strings are untouched, so the result then depends on the
    // path passed in.
    if (dialog.exec() == QDialog::Accepted) {
        path = dialog.path();
        if (workgroup)
            *workgroup = dialog.workgroup();
        if (server)
            *server = dialog.server();
    }
    return !path.empty();
}

} // namespace app::ui
