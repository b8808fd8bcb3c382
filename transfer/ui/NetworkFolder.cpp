/*
 * Lets a folder on a Windows network be browsed and used like a local one. open() reads one level,
 * a server's shares or a folder's entries, and folderItems() and files() answer from that stored
 * level without going to the network. Files to be worked on are copied into a temporary stage
 * folder by stageFiles() or stageTree(), and putStaged() copies the stage's content into the
 * folder that is open at that moment. Server access goes through m_share; functions that fail
 * leave their reason in the error argument.
 */
#include "transfer/ui/NetworkFolder.h"

#include <QInputDialog>
#include <QTemporaryDir>

#include <cstring>

#include <filesystem>
#include <map>

#include <fnmatch.h>

namespace transfer {

namespace fs = std::filesystem;

// Asks for user and password in two boxes; canceling either gives no login at all.
std::optional<SmbLogin> AskNetworkLoginBox(QWidget *parent, const std::string &server, const std::string &share)
{
    const QString where = QString::fromStdString(server + "/" + share);
    bool ok = false;
    const QString user = QInputDialog::getText(parent, QObject::tr("Network login"), QObject::tr("User name for %1:").arg(where),
                                               QLineEdit::Normal, qEnvironmentVariable("USER"), &ok);
    if (!ok)
        return std::nullopt;
    const QString password = QInputDialog::getText(parent, QObject::tr("Network login"),
                                                   QObject::tr("Password of %1 for %2:").arg(user, where),
                                                   QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    // "OFFICE\anna" is split into "OFFICE" and "anna". Without a backslash the index is -1, so the
    // first part stays empty and mid(0) takes the whole input as the user.
    const qsizetype slash = user.indexOf(QLatin1Char('\\'));
    return SmbLogin{slash < 0 ? std::string() : user.left(slash).toStdString(), user.mid(slash + 1).toStdString(),
                    password.toStdString()};
}

// The returned function keeps a reference to share, which must therefore outlive it. A failed
// browse is shown if showError is set, and the empty result is returned either way.
app::WinNetBrowser NetworkBrowser(SmbShare &share, std::function<void(const std::string &)> showError)
{
    return [&share, showError = std::move(showError)](const std::string &server, const std::string &workgroup) {
        std::string error;
        auto level = share.browse(server, workgroup, error);
        if (!level && showError)
            showError("The Windows network could not be browsed.\n" + error);
        return level;
    };
}

NetworkFolder::NetworkFolder(SmbShare::AskLogin askLogin) : m_share(std::move(askLogin)) {}

NetworkFolder::~NetworkFolder() = default;

// The url and entries are replaced only after a successful read, so a failed open leaves the
// previous folder in place.
bool NetworkFolder::open(const std::string &urlIn, std::string &error)
{
    std::string url = urlIn;
    while (url.size() > std::strlen("smb://") && url.back() == '/')
        url.pop_back();
    std::optional<std::vector<SmbEntry>> entries;
    if (IsNetworkServer(url)) {
        if (const auto shares = m_share.browse(url, {}, error)) {
            entries.emplace();
            for (const app::NetResource &r : *shares)
                entries->push_back({r.remoteName.substr(url.size() + 1), true});
        }
    } else {
        entries = m_share.list(url, error);
    }
    if (!entries)
        return false;
    m_url = url;
    m_entries = std::move(*entries);
    return true;
}

std::vector<FolderItem> NetworkFolder::folderItems() const
{
    std::vector<std::string> parts;
    // If no slash follows the server, find gives npos and min turns it into the url's length; the
    // loop then finds no parts and the server itself is the current folder.
    const size_t serverEnd = std::min(m_url.find('/', std::strlen("smb://")), m_url.size());
    size_t at = serverEnd + 1;
    while (at < m_url.size()) {
        const size_t slash = std::min(m_url.find('/', at), m_url.size());
        parts.push_back(m_url.substr(at, slash - at));
        at = slash + 1;
    }
    std::vector<FolderItem> items{{m_url.substr(0, serverEnd), parts.empty() ? folderkind::kCurrent : folderkind::kAncestor, 0}};
    for (size_t i = 0; i < parts.size(); ++i)
        items.push_back({parts[i], i + 1 == parts.size() ? folderkind::kCurrent : folderkind::kAncestor, int(i + 1)});
    for (const SmbEntry &e : m_entries)
        if (e.folder && e.name[0] != '.')
            items.push_back({e.name, folderkind::kSub, int(parts.size()) + 1});
    return items;
}

std::vector<LocalFileItem> NetworkFolder::files(const std::string &mask) const
{
    // fnmatch would take "*.*" literally and miss names without a dot, so it is read as all files,
    // as is an empty mask.
    const std::string m = mask.empty() || mask == "*.*" ? "*" : mask;
    std::vector<LocalFileItem> out;
    for (const SmbEntry &e : m_entries)
        if (!e.folder && ::fnmatch(m.c_str(), e.name.c_str(), 0) == 0)
            out.push_back({e.name, e.size});
    return out;
}

// Replacing m_stage deletes the previous temporary folder with its content, so a path returned by
// an earlier staging is no longer valid after the next one.
std::string NetworkFolder::emptyStage()
{
    m_stage = std::make_unique<QTemporaryDir>();
    return m_stage->path().toStdString();
}

// Copies the named files of the open folder and returns the stage's path. The first failure ends
// it; files fetched before that stay in the stage.
std::optional<std::string> NetworkFolder::stageFiles(const std::vector<std::string> &names, std::string &error)
{
    const std::string stage = emptyStage();
    for (const std::string &name : names)
        if (!m_share.fetch(m_url + "/" + name, stage + "/" + name, error))
            return std::nullopt;
    return stage;
}

std::optional<std::string> NetworkFolder::stageTree(const std::string &subfolder, std::string &error)
{
    // The tree sits in a folder of its own name inside the stage, so putStaged(), which starts at
    // the stage's root, puts it back under that same name.
    const std::string stage = emptyStage() + "/" + subfolder;
    fs::create_directories(stage);
    if (!fetchTree(m_url + "/" + subfolder, stage, error))
        return std::nullopt;
    return stage;
}

bool NetworkFolder::fetchTree(const std::string &url, const std::string &folder, std::string &error)
{
    const auto entries = m_share.list(url, error);
    if (!entries)
        return false;
    for (const SmbEntry &e : *entries) {
        const std::string local = folder + "/" + e.name;
        if (e.folder) {
            std::error_code ec;
            // create_directories also returns false when the folder already exists; only a set
            // error code means failure.
            if (!fs::create_directories(local, ec) && ec) {
                error = local + ": " + ec.message();
                return false;
            }
            if (!fetchTree(url + "/" + e.name, local, error))
                return false;
        } else if (!m_share.fetch(url + "/" + e.name, local, error)) {
            return false;
        }
    }
    return true;
}

// With nothing staged there is nothing to copy back, which counts as success.
bool NetworkFolder::putStaged(const std::function<bool(const SmbEntry &, const SmbEntry &)> &mayReplace,
                              std::string &error)
{
    return !m_stage || putTree(m_stage->path().toStdString(), m_url, mayReplace, error);
}

// Copies one level and calls itself for each folder, stopping at the first failure; what was
// already written stays. The target is listed first, to tell which folders must be made and which
// files need the question.
bool NetworkFolder::putTree(const std::string &folder, const std::string &url,
                            const std::function<bool(const SmbEntry &, const SmbEntry &)> &mayReplace,
                            std::string &error)
{
    std::map<std::string, SmbEntry> there;
    if (const auto entries = m_share.list(url, error))
        for (const SmbEntry &e : *entries)
            there[e.name] = e;
    else
        return false;
    std::error_code ec;
    for (const fs::directory_entry &e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string(), target = url + "/" + name;
        if (e.is_directory()) {
            if (!there.count(name) && !m_share.makeFolders(target, error))
                return false;
            if (!putTree(e.path().string(), target, mayReplace, error))
                return false;
            continue;
        }
        const SmbEntry staged{name, false, uint64_t(e.file_size(ec)), 0};
        // mayReplace is asked only when the name exists in the target. A refusal skips that file
        // and is no failure, so the rest is still copied.
        if (const auto existing = there.find(name); existing != there.end() && !mayReplace(staged, existing->second))
            continue;
        if (!m_share.put(e.path().string(), target, error))
            return false;
    }
    return true;
}

} // namespace transfer
