// The two-pane transfer dialog: the PC side (its mount points, a folder as an indented path
// with its subfolders, the files by mask) and the host side (drives, folders and libraries,
// files by mask). Files selected on one side go to the folder shown on the other by the
// transfer button or by dragging them onto the other pane, and a subfolder dragged from a
// folder list goes whole; the transfer query decides the translation and the rule for
// existing targets, and the runner moves the list. The PC pane also shows Windows network
// folders ("smb://server/share/folder", opened from the drive list's last entry), used like
// the PC's own through a private staging folder.
#pragma once

#include "transfer/HostDirectory.h"
#include "transfer/NameConversion.h"
#include "transfer/TransferList.h"
#include "transfer/ui/CSuperFtx.h"
#include "transfer/ui/NetworkFolder.h"

#include <QDialog>
#include <QListWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMsgDlg;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace transfer {

class CTxQueryDlg;
class ElidedPathLabel;

// The choices the dialog opens with and gives back (the main frame keeps them between uses).
struct SendDlgRecord {
    int translation = 0;
    uint16_t targetOption = opt::kReplace;
    std::string localFolder, hostFolder; // the host folder may end with a drive suffix
    std::string localMask = "*.*", hostMask = "*.*";
    bool localCapitals = true, hostCapitals = true;
    // "Show Hidden Files": the host's hidden entries and the PC's dot files are listed too.
    bool showHidden = false;
    // The Windows network's workgroup and server of the last network folder chosen or opened.
    std::string winWorkgroup, winServer;
};

// The private drag type between the panes: the side the files come from ("pc", "host"), or
// the side a folder comes from ("pc-folder", "host-folder") with the folder's path in the
// second type.
inline constexpr char kTransferMimeType[] = "application/x-orvexws-transfer-side";
inline constexpr char kTransferFolderMimeType[] = "application/x-orvexws-transfer-folder";

class CSendDlg;

// A pane's folder list: a subfolder is dragged whole to the other pane's file list.
class PaneFolderList final : public QListWidget {
public:
    PaneFolderList(CSendDlg &dialog, bool hostSide, QWidget *parent);

protected:
    void startDrag(Qt::DropActions actions) override;

private:
    CSendDlg &m_dialog;
    bool m_hostSide;
};

// A pane's file list: several files selectable, dragged to the other pane's list.
class PaneFileList final : public QListWidget {
public:
    PaneFileList(CSendDlg &dialog, bool hostSide, QWidget *parent);

protected:
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool fromOtherSide(const QMimeData *mime) const;
    CSendDlg &m_dialog;
    bool m_hostSide;
};

class CSendDlg final : public QDialog, private TreeWalkUser {
public:
    CSendDlg(SendDlgRecord record, TransferSession session, TransferPrompts &prompts, NameRules rules, bool maySend,
             bool mayReceive, SuperFtxHost runner = {}, QWidget *parent = nullptr);
    ~CSendDlg() override;

    const SendDlgRecord &record() const { return m_record; }
    // OK: the folders shown become the record's.
    void accept() override;
    // The transfer query (its exec by default) and the messages (a message box by default).
    std::function<bool(CTxQueryDlg &)> runQuery;
    std::function<void(const std::string &)> message;

    void openLocalFolder(const std::string &folder);
    void openHostFolder(const std::string &path, const std::string &drive, bool library = false);
    void refresh();
    // Moves the selection of one side to the folder shown on the other; the list's result code,
    // or none when nothing was moved.
    std::optional<uint16_t> transferSelection(bool fromHost);
    // Moves a folder of one side, with everything below it, into the folder shown on the other
    // (the host folder with its drive suffix); the existing files go by the transfer query's
    // rule, the replace prompt per file when it says ask.
    std::optional<uint16_t> transferFolder(bool fromHost, const std::string &folder);
    // Whether a drag from one side may drop here: one the session does not allow is refused
    // with the reason on the status line (a box would hold the pointer the drag has).
    bool mayDrop(bool fromHost);
    // The folder a subfolder item of a folder list stands for (the host one with its drive
    // suffix), empty for any other item.
    std::string draggedFolder(bool hostSide, const QListWidgetItem *item) const;
    // A folder dragged with a mask other than "*.*": the mask to use, or none to stop (a
    // question box by default: only the matching files, or all).
    std::function<std::optional<std::string>(const std::string &mask)> chooseFolderMask;
    // The network folder to open (the network folder chooser by default, over the network the
    // browser gives), none when cancelled; the login a network server asks for (the name, then
    // the password hidden, by default), kept in memory only while the dialog is open; and how a
    // failure to browse the network is told (as a message by default).
    std::function<std::optional<std::string>(const app::WinNetBrowser &browse)> askNetworkFolder;
    SmbShare::AskLogin askNetworkLogin;
    std::function<void(const std::string &)> networkError;
    // Files dropped on the main window go to the remembered host folder without the panes.
    bool SendDroppedFiles(const std::vector<std::string> &files);

private:
    // TreeWalkUser
    void showMessage(const std::string &text) override;
    bool askRetry(const std::string &text) override { return m_prompts.askRetry(text); }
    void pump() override;
    void status(const std::string &text) override;
    bool askCreateFolders(const std::string &text, bool *settle) override;
    void showProgress(const std::string &path, size_t count) override;
    bool folderCanceled() const override { return m_treeCanceled != 0; }
    // The box a folder tree's listing shows its folder, mask and count in, with its Cancel.
    void openTreeBox(const std::string &folder, const std::string &mask);
    // A listing canceled part way: false when nothing was listed (said so) or the user does
    // not want what was.
    bool goOnAfterCanceledTree(const TransferList &list);

    void buildPanes();
    // The user gave up on a listing the host did not answer (Cancel of the no-answer box):
    // the dialog closes, and the transfer with it; true from then on.
    bool hostGaveNoAnswer();
    // A listing the host refused naming a folder of its own: that folder opens and becomes
    // the one remembered; false when there is none to go to.
    bool openHostFallback();
    // The host's drives, the one of the folder the dialog opens at selected.
    void fillHostDrives(const std::string &opening);
    void fillLocalFiles();
    void fillHostFiles();
    void localFolderActivated(QListWidgetItem *item);
    void hostFolderActivated(QListWidgetItem *item);
    void selectionChanged(bool hostSide);
    void updateTransferButton();
    std::string localFolderOf(const QListWidgetItem *item) const;
    std::pair<std::string, bool> hostFolderOf(const QListWidgetItem *item) const;
    std::string hostTargetFolder() const;
    bool queryTransfer(const TransferList &list, const std::string &from, const std::string &to);
    std::optional<uint16_t> runList(TransferList &list);
    // fromHost: what came lands in the PC folder shown (for a network folder, put there now).
    std::optional<uint16_t> queryAndRun(TransferList &list, const std::string &from, const std::string &to,
                                        bool fromHost);
    // The network client of the pane, made when first needed (it holds the login).
    NetworkFolder &networkClient();
    bool openNetworkFolder(const std::string &url);
    void chooseNetworkFolder();
    // A server shows its shares: what comes from the host goes into one of them (told so).
    bool refuseServerTarget();
    // The PC folder a transfer uses ("/"-terminated): the one shown, or for a network folder
    // an empty staging folder whose files are put into it afterwards.
    std::string localTransferFolder();
    // After a transfer into a network folder: the staged files go there, existing ones by the
    // rule for existing targets.
    void putStagedFiles();

    bool m_gaveUp = false;
    SendDlgRecord m_record;
    TransferSession m_session;
    TransferPrompts &m_prompts;
    NameRules m_rules;
    bool m_bMaySend, m_bMayReceive;
    SuperFtxHost m_runner;
    HostDirectory m_dir;
    CreateFolderQuestion m_question;

    std::string m_localFolder, m_hostPath, m_hostDrive = ":S";
    std::string m_lastPcFolder;            // the last of the PC's own folders shown
    std::unique_ptr<NetworkFolder> m_network; // while a network folder is shown
    bool m_bHostLibStyle = false;
    bool m_fallingBack = false; // two folders that each name the other open once
    std::unique_ptr<CMsgDlg> m_treeBox;
    int m_treeCanceled = 0;
    std::vector<HostItem> m_hostFileItems;

    QComboBox *m_localDrives, *m_hostDriveCombo;
    ElidedPathLabel *m_localFolderText, *m_hostFolderText;
    QLabel *m_status;
    PaneFolderList *m_localFolders, *m_hostFolders;
    PaneFileList *m_localFiles, *m_hostFiles;
    QLineEdit *m_localMaskEdit, *m_hostMaskEdit;
    QButtonGroup *m_translation;
    QPushButton *m_transfer;
};

} // namespace transfer
