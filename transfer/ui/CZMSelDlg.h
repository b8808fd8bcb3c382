// Chooses a user-started transfer: protocol, what happens to existing files, line-end
// conversion, the host's file names and the PC folder with, for a send, the files to send.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace transfer {

struct ZmodemSelection {
    int protocol = 6;
    bool replace = false;
    int conversion = 0; // 0 none, 1 "DOS", 2 "WINDOWS"
    std::string hostNames; // blank-separated, for a receive
    std::string hostFolder; // where names without a folder of their own are
    std::string pcFolder;
    std::vector<std::string> files; // full paths, for a send
};

class CZMSelDlg final : public QDialog {
public:
    // receive: the PC receives (host names asked); else the PC sends (files picked).
    CZMSelDlg(bool receive, const ZmodemSelection &initial, QWidget *parent = nullptr);
    ZmodemSelection selection() const;

private:
    void fillFiles();
    void updateOk();

    bool m_receive;
    QComboBox *m_protocol;
    QButtonGroup *m_replace, *m_conversion;
    QLineEdit *m_hostNames, *m_hostFolder, *m_folder, *m_mask;
    QListWidget *m_files;
    QPushButton *m_ok;
};

} // namespace transfer
