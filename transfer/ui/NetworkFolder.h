// The PC pane on a Windows network folder ("smb://server[:port]/share/folder"): its folder
// items and files as the pane shows them, and the files of a transfer, which go through a
// private staging folder on the PC: fetched into it before they go to the host, put from it
// into the network folder after they came from the host. A server ("smb://server[:port]")
// shows its disk shares as its folders.
#pragma once

#include "transfer/PaneModel.h"
#include "transfer/SmbShare.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTemporaryDir;
class QWidget;

namespace transfer {

// The login a network server asks for: the user's name (a "WORKGROUP\\" before it names the
// workgroup), then the password, hidden; none when the user cancels.
std::optional<SmbLogin> AskNetworkLoginBox(QWidget *parent, const std::string &server, const std::string &share);
// The network's levels through share; a level that cannot be enumerated is told through
// showError.
app::WinNetBrowser NetworkBrowser(SmbShare &share, std::function<void(const std::string &)> showError);

class NetworkFolder {
public:
    explicit NetworkFolder(SmbShare::AskLogin askLogin);
    ~NetworkFolder();

    // Lists the folder and makes it the one shown; false with the reason (the one shown stays).
    bool open(const std::string &url, std::string &error);
    const std::string &url() const { return m_url; }
    // A server is shown: it holds shares, no files.
    bool atServer() const { return IsNetworkServer(m_url); }
    SmbShare &share() { return m_share; }
    // "smb://server" as the root, the share and the path's folders, then the subfolders.
    std::vector<FolderItem> folderItems() const;
    std::vector<LocalFileItem> files(const std::string &mask) const;

    // A fresh, empty staging folder (the last one goes).
    std::string emptyStage();
    // Copies the named files of the folder shown, or the subfolder's whole tree, into a fresh
    // staging folder; its path, none with the reason.
    std::optional<std::string> stageFiles(const std::vector<std::string> &names, std::string &error);
    std::optional<std::string> stageTree(const std::string &subfolder, std::string &error);
    // Puts what the staging folder holds into the folder shown, subfolders made; an existing
    // network file is replaced only when mayReplace says so (given the staged file and the
    // network one). False with the reason of the first failure.
    bool putStaged(const std::function<bool(const SmbEntry &staged, const SmbEntry &existing)> &mayReplace,
                   std::string &error);

private:
    bool fetchTree(const std::string &url, const std::string &folder, std::string &error);
    bool putTree(const std::string &folder, const std::string &url,
                 const std::function<bool(const SmbEntry &, const SmbEntry &)> &mayReplace, std::string &error);

    SmbShare m_share;
    std::string m_url;
    std::vector<SmbEntry> m_entries;
    std::unique_ptr<QTemporaryDir> m_stage;
};

} // namespace transfer
