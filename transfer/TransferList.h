// Transfer lists: one entry per file (where it comes from, where it goes, its size), built
// from PC files and folder trees sent to the host and from host files and folder trees
// received on the PC. Folder trees that hold empty folders recreate them on the other side
// after one question per operation. Local walks never follow a link and skip "." and "..";
// host names become PC names only as plain elements inside the chosen folder.
#pragma once

#include "transfer/CTransferFile.h"
#include "transfer/HostDirectory.h"
#include "transfer/NameConversion.h"

#include <cstdint>
#include <string>
#include <vector>

namespace transfer {

struct TransferEntry {
    int direction = CTransferFile::kSend; // kReceive: host to PC
    std::string source, target;
    uint32_t size = 0;
};

class TransferList {
public:
    // As many entries as a list box takes; a list that is full refuses further entries.
    static constexpr size_t kMaxEntries = 32767;
    bool add(TransferEntry entry);
    const std::vector<TransferEntry> &entries() const { return m_entries; }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }
    uint64_t totalSize() const;

private:
    std::vector<TransferEntry> m_entries;
};

// How a listing ended.
enum class ListResult { Done, Refused /* a target name */, Full, Failed /* a host read */, Canceled };

// The create-folder question of one operation: asked once unless the user lets it stand.
struct CreateFolderQuestion {
    bool settled = false, yes = false;
    void reset() { settled = yes = false; }
    bool mayCreate() const { return !settled || yes; }
};

// What the walks need of the person and the program around them.
class TreeWalkUser : public HostDirUser {
public:
    // Yes or No, with a box that settles the question for the rest of the operation.
    virtual bool askCreateFolders(const std::string &text, bool *settle) = 0;
    // The folder progress dialog's path and count (nothing when there is none).
    virtual void showProgress(const std::string &path, size_t count) = 0;
    // The folder cancel flag (the progress dialog's Cancel).
    virtual bool folderCanceled() const = 0;
};

// One operation's shared state: the session, the name rules, the question and the user.
struct TreeWalk {
    const FtxLink &link;
    NameRules rules;
    TreeWalkUser &user;
    CreateFolderQuestion &question;
    std::string refusedName{};    // the target name that ended a listing
    std::string localRoot{};      // the PC folder a host tree walk may make folders in
    bool ask(const std::string &text);
};

// One entry towards the other side: the target is built under the template (a PC folder for
// host files, a host template for PC files).
ListResult AddTransferEntry(TransferList &list, const std::string &source, uint32_t size, const std::string &tmpl,
                            int direction, TreeWalk &walk);
// The plain files of a PC folder whose names match the mask (fnmatch), towards the template.
ListResult AddLocalFilesToList(TransferList &list, const std::string &folder, const std::string &mask,
                               const std::string &hostTemplate, TreeWalk &walk);
// A PC file, or a folder and all below it, towards the template: a subfolder's files go to
// the template's folder with the subfolder's name added.
ListResult AddLocalTreeToList(TransferList &list, const std::string &path, const std::string &hostTemplate,
                              TreeWalk &walk);
// Paths dropped on the program, in order, each as AddLocalTreeToList.
ListResult ListDroppedFiles(TransferList &list, const std::vector<std::string> &paths,
                            const std::string &hostTemplate, TreeWalk &walk);
// A PC folder tree into a host folder (ending in '/' it keeps the tree's top folder); an
// empty folder is made on the host after the question.
ListResult AddLocalFolderTree(TransferList &list, const std::string &folder, const std::string &mask,
                              std::string hostFolder, const std::string &drive, TreeWalk &walk);

// The host files of a pattern towards a PC folder template.
ListResult FillHostFileList(TransferList &list, HostDirectory &dir, const std::string &pattern,
                            const std::string &localTemplate, TreeWalk &walk);
// A host folder tree (a folder path with its drive suffix) into a PC base folder; an empty
// host folder is made on the PC after the question.
ListResult AddHostFolderTree(TransferList &list, HostDirectory &dir, const std::string &hostFolder,
                             const std::string &mask, const std::string &localBase, TreeWalk &walk);

// Makes the folders of path below base, refusing any element on the way that is a link or
// not a folder; false when one could not be made.
bool MakeLocalFolders(const std::string &base, const std::string &path);

} // namespace transfer
