// The network folder chooser: the Windows network as a tree of workgroups, their servers and
// the servers' shares, each level enumerated when it is opened (and again each time); the user
// picks a share, or types a path, and gets "smb://server/share" with the names of the
// workgroup and the server it came from.
#pragma once

#include "shell/NetResource.h"

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace app::ui {

// The text a resource shows under its parent: the remote name without the parent's part
// ("smb://srv/DATA" below "smb://srv" is "DATA"); unless keepCase, a name wholly in capitals
// is written with only its first letter so ("Data"), a server's name wholly in small letters
// ("smb://SRV" is "smb://srv"). Empty for an empty remote name; at most 259 characters.
std::string NetDisplayName(int keepCase, const std::string &remoteName, const std::string &parentName);

class CWinDirDlg : public QDialog {
public:
    // knownServers ("smb://server[:port]") show at the top beside the workgroups: a network
    // without a browse service lists none, yet its servers answer by name.
    CWinDirDlg(int keepCase, WinNetBrowser browse, std::string workgroup, std::string server, std::string path,
               const std::vector<std::string> &knownServers, QWidget *parent = nullptr);

    const std::string &path() const { return m_path; }
    const std::string &workgroup() const { return m_workgroup; }
    const std::string &server() const { return m_server; }
    QTreeWidget *tree() const { return m_tree; }

private:
    void insertResources(QTreeWidgetItem *under, const std::vector<NetResource> &resources,
                         const std::string &parentName);
    void expand(QTreeWidgetItem *item);
    // The item's path (a share's is its server's name, "/", its own), its workgroup and server
    // noted, OK enabled only for a share (and when nothing is selected).
    std::string BuildSelectedPath();
    void editChanged(const QString &text);
    void finish();
    // The first item below from (depth first; the whole tree when from is none) whose text is
    // name, without regard to case.
    QTreeWidgetItem *find(QTreeWidgetItem *from, const std::string &name) const;
    bool preselect(QTreeWidgetItem *&from, const std::string &name);

    int m_keepCase;
    WinNetBrowser m_browse;
    std::string m_path, m_workgroup, m_server;
    QTreeWidget *m_tree = nullptr;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_ok = nullptr;
};

// Runs the chooser; path, workgroup and server in and out (the last two may be none). True
// when the path is not empty afterwards (also after a cancel with a path given).
bool ChooseNetworkFolder(int keepCase, std::string &path, std::string *workgroup, std::string *server,
                         const WinNetBrowser &browse, QWidget *parent = nullptr);

} // namespace app::ui
