// The network folder chooser: the machine's network mounts as a tree of servers and their
// shares; the user picks a share (or types a path) and gets it as "\\server\share".
#pragma once

#include "shell/ui/NetworkMounts.h"

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace app::ui {

class CWinDirDlg : public QDialog {
public:
    // keepCase 0: a name written wholly in capitals shows with only its first letter so.
    CWinDirDlg(int keepCase, std::vector<NetworkMount> mounts, std::string server, std::string path,
               QWidget *parent = nullptr);

    const std::string &path() const { return m_path; }
    const std::string &server() const { return m_server; }
    QTreeWidget *tree() const { return m_tree; }
    QPushButton *okButton() const { return m_ok; }

private:
    void BuildSelectedPath();

    int m_keepCase;
    std::vector<NetworkMount> m_mounts;
    std::string m_path, m_server;
    QTreeWidget *m_tree = nullptr;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_ok = nullptr;
};

// Runs the chooser over this machine's mounts; path, server in and out. True when the path is
// not empty afterwards (also after a cancel with a path given).
bool ChooseNetworkFolder(int keepCase, std::string &path, std::string *server, QWidget *parent = nullptr,
                         std::vector<NetworkMount> mounts = ReadNetworkMounts());

} // namespace app::ui
