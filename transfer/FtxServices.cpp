#include "transfer/FtxServices.h"

#include "transfer/TransferList.h"

#include <filesystem>

namespace transfer {
namespace {

// Nobody watches a transfer the host started without its dialog: its listing asks nothing,
// makes no folder and stops at the owner's cancel.
class QuietWalkUser final : public TreeWalkUser {
public:
    explicit QuietWalkUser(TransferOwner &owner) : m_owner(owner) {}
    void showMessage(const std::string &text) override { m_owner.ShowError(text, false); }
    bool askRetry(const std::string &) override { return false; }
    void pump() override {}
    void status(const std::string &) override {}
    bool askCreateFolders(const std::string &, bool *settle) override
    {
        *settle = true;
        return false;
    }
    void showProgress(const std::string &, size_t) override {}
    bool folderCanceled() const override { return m_owner.IsCanceled(); }

private:
    TransferOwner &m_owner;
};

uint16_t runOne(const FtxLink &link, TransferOwner &owner, const FtxJob &job)
{
    CTransferFile engine(link, owner, job.source, job.target, job.direction, job.translate, true);
    if (engine.Transfer())
        return 0;
    return engine.ReportError(!(owner.optionsWord() & opt::kQuiet));
}

// '#' and '@' are the host's own wildcards.
bool IsPattern(const std::string &name) { return name.find_first_of("*?#@") != std::string::npos; }

} // namespace

ListResult FillFtxList(const FtxLink &link, TransferOwner &owner, const FtxJob &job, TransferList &list)
{
    ListResult listed = ListResult::Done;
    if (IsPattern(job.source)) {
        QuietWalkUser user(owner);
        CreateFolderQuestion question;
        TreeWalk walk{link, NameRules::forHost(link.oldHost, link.longNames, false), user, question};
        if (job.direction == CTransferFile::kReceive) {
            // The host names the pattern itself: what it lists goes, the entries it hides from
            // a pane's listing too.
            HostDirectory dir(link, user, true);
            listed = FillHostFileList(list, dir, job.source, job.target, walk);
        } else {
            const std::filesystem::path pattern(job.source);
            listed = AddLocalFilesToList(list, pattern.parent_path().string(), pattern.filename().string(),
                                         job.target, walk);
        }
    }
    if (listed == ListResult::Failed || listed == ListResult::Canceled)
        return listed;
    // Nothing matched: the pattern itself goes, and the engine says what is missing.
    if (list.empty())
        list.add({job.direction, job.source, job.target, 0});
    return listed;
}

uint16_t ListingResult(ListResult listed)
{
    return listed == ListResult::Failed ? ftxerr::kExchange : listed == ListResult::Canceled ? kResultCanceled : 0;
}

uint16_t RunFtxList(const FtxLink &link, TransferOwner &owner, const TransferList &list, TranslateMode translate)
{
    for (const TransferEntry &e : list.entries())
        if (const uint16_t result =
                runOne(link, owner, {e.source, e.target, e.direction, owner.optionsWord(), translate}))
            return result;
    return 0;
}

uint16_t RunFtx(const FtxLink &link, TransferOwner &owner, const FtxJob &job)
{
    TransferList list;
    if (const uint16_t failed = ListingResult(FillFtxList(link, owner, job, list)))
        return failed;
    // A name refused or a full list ends the listing; what was listed before it still moves.
    return RunFtxList(link, owner, list, job.translate);
}

bool FtxReceiveFile(const FtxLink &link, const std::string &hostName, const std::string &localName,
                    TransferOwner &owner, uint16_t *error)
{
    FtxJob job{hostName, localName, CTransferFile::kReceive, uint16_t(owner.optionsWord() | opt::kReplace),
               TranslateMode::None};
    owner.optionsWord() = job.options;
    const uint16_t result = runOne(link, owner, job);
    if (error)
        *error = result;
    return result == 0;
}

} // namespace transfer
