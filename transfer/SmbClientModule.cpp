// The SMB client module (liborvexws_smb.so): Windows network folders through libsmbclient,
// opened by SmbShare when a network folder is first used.
#include "transfer/SmbClient.h"

#include <libsmbclient.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace transfer {
namespace {

// Both the prefix that browse puts before a bare server or workgroup name and the length below
// which it trims no slash.
constexpr std::string_view kScheme = "smb://";

// State shared between LibSmbClient and the login callback. libsmbclient keeps a plain pointer to
// this object as its user data, so it must stay at one address and outlive ctx. A null ctx means
// the library did not start.
struct Context {
    SMBCCTX *ctx = nullptr;
    SmbShare::AskLogin askLogin;
    // The logins given, by server and share, for the connections libsmbclient makes later.
    std::map<std::string, SmbLogin> logins;

    // Called by libsmbclient whenever it needs a login, possibly in the middle of an open or a
    // read. The answer goes back through the caller's buffers. With "nas/docs" known, a request
    // for "nas/music" misses the exact key but matches the prefix "nas/" and gets the same login;
    // "nas2/music" does not match, because the slash is part of the prefix.
    static void auth(SMBCCTX *c, const char *server, const char *share, char *workgroup, int workgroupLength,
                     char *user, int userLength, char *password, int passwordLength)
    {
        auto *self = static_cast<Context *>(smbc_getOptionUserData(c));
        const std::string key = std::string(server) + "/" + share;
        auto known = self->logins.find(key);
        // A login given for one share of a server serves its other shares (and its share
        // list) too; a refused one is cleared and asked for again.
        if (known == self->logins.end())
            known = std::ranges::find_if(self->logins, [&](const auto &entry) {
                return entry.first.starts_with(std::string(server) + "/");
            });
        if (known == self->logins.end()) {
            // An empty askLogin counts as a declined login. Nothing is stored in that case, so the
            // next callback asks again.
            std::optional<SmbLogin> login = self->askLogin ? self->askLogin(server, share) : std::nullopt;
            if (!login)
                return; // no login: the server refuses, as anonymous logins are off
            known = self->logins.emplace(key, std::move(*login)).first;
        }
        // An empty workgroup leaves what libsmbclient already put in the buffer. snprintf cuts a
        // text that is too long and still ends it with a null.
        if (!known->second.workgroup.empty())
            std::snprintf(workgroup, size_t(workgroupLength), "%s", known->second.workgroup.c_str());
        std::snprintf(user, size_t(userLength), "%s", known->second.user.c_str());
        std::snprintf(password, size_t(passwordLength), "%s", known->second.password.c_str());
    }

    // The reason of the last failure; a refused login is asked for again next time.
    std::string failed(const std::string &what)
    {
        // errno is taken first, since the calls below may change it. For the same reason callers
        // must come here straight after the failed library call, with no cleanup in between.
        const int e = errno;
        // The whole map is emptied, so the logins of other servers are asked for again as well.
        // Other errors, such as a missing file, keep them.
        if (e == EACCES || e == EPERM)
            logins.clear();
        return what + ": " + std::strerror(e);
    }
};

class LibSmbClient final : public SmbClient {
public:
    explicit LibSmbClient(SmbShare::AskLogin askLogin);
    ~LibSmbClient() override;
    std::optional<std::vector<app::NetResource>> browse(const std::string &server, const std::string &workgroup,
                                                        std::string &error) override;
    std::optional<std::vector<SmbEntry>> list(const std::string &url, std::string &error) override;
    bool fetch(const std::string &url, const std::string &localPath, std::string &error) override;
    bool put(const std::string &localPath, const std::string &url, std::string &error) override;
    bool makeFolders(const std::string &url, std::string &error) override;

private:
    // On the heap, because the constructor hands this address to libsmbclient.
    std::unique_ptr<Context> m;
};

// Does not throw when the library fails to start: ctx stays null and the methods then report that
// the client could not start.
LibSmbClient::LibSmbClient(SmbShare::AskLogin askLogin) : m(std::make_unique<Context>())
{
    m->askLogin = std::move(askLogin);
    m->ctx = smbc_new_context();
    if (!m->ctx)
        return;
    smbc_setDebug(m->ctx, 0);
    // The callback finds its Context through this pointer, so it is set before anything can
    // connect.
    smbc_setOptionUserData(m->ctx, m.get());
    smbc_setFunctionAuthDataWithContext(m->ctx, &Context::auth);
    smbc_setOptionUseKerberos(m->ctx, false);
    smbc_setOptionFallbackAfterKerberos(m->ctx, true);
    // Makes libsmbclient fail when no login was given, where it would otherwise try an anonymous
    // one by itself.
    smbc_setOptionNoAutoAnonymousLogin(m->ctx, true);
    // Comes last, as the context needs its callback and options in place. The null set after a
    // failure keeps the destructor from freeing the context a second time.
    if (!smbc_init_context(m->ctx)) {
        smbc_free_context(m->ctx, 1);
        m->ctx = nullptr;
    }
}

LibSmbClient::~LibSmbClient()
{
    // The context goes first: while it lives, libsmbclient holds a pointer to *m, which is
    // destroyed after this body.
    if (m->ctx)
        smbc_free_context(m->ctx, 1);
    for (auto &[key, login] : m->logins)
        std::fill(login.password.begin(), login.password.end(), '\0');
}

std::optional<std::vector<app::NetResource>> LibSmbClient::browse(const std::string &serverIn,
                                                                const std::string &workgroup, std::string &error)
{
    if (!m->ctx) {
        error = "The network client could not start";
        return std::nullopt;
    }
    std::string server = serverIn;
    if (!server.empty() && !server.starts_with(kScheme))
        server.insert(0, kScheme);
    while (server.size() > kScheme.size() && server.back() == '/')
        server.pop_back();
    const std::string url = !server.empty() ? server : std::string(kScheme) + workgroup;
    // The type of entry this level collects, as libsmbclient numbers them.
    const unsigned wanted = !server.empty() ? SMBC_FILE_SHARE : !workgroup.empty() ? SMBC_SERVER : SMBC_WORKGROUP;
    SMBCFILE *dir = smbc_getFunctionOpendir(m->ctx)(m->ctx, url.c_str());
    if (!dir) {
        if (errno == ENOENT && url == kScheme)
            error = "No workgroup of the network answered (it has no browse service).";
        else
            error = m->failed(url);
        return std::nullopt;
    }
    std::vector<app::NetResource> found;
    // The entry belongs to libsmbclient and may be overwritten by the next read, so its name and
    // comment are copied into strings.
    while (const smbc_dirent *e = smbc_getFunctionReaddir(m->ctx)(m->ctx, dir)) {
        const std::string name = e->name;
        // Other types, such as printers among the shares, are passed over. A name with a slash
        // would add a level to the address built from it.
        if (e->smbc_type != wanted || name.empty() || name.find('/') != std::string::npos)
            continue;
        const std::string comment = e->comment ? e->comment : "";
        switch (wanted) {
        case SMBC_FILE_SHARE:
            if (!name.ends_with('$'))
                found.push_back({app::netres::kShare, url + "/" + name, comment});
            break;
        case SMBC_SERVER: found.push_back({app::netres::kServer, std::string(kScheme) + name, comment}); break;
        // A workgroup keeps its bare name, without the scheme, which fits the workgroup argument
        // of a further browse.
        default: found.push_back({app::netres::kDomain, name, comment}); break;
        }
    }
    smbc_getFunctionClosedir(m->ctx)(m->ctx, dir);
    return found;
}

std::optional<std::vector<SmbEntry>> LibSmbClient::list(const std::string &url, std::string &error)
{
    if (!m->ctx) {
        error = "The network client could not start";
        return std::nullopt;
    }
    SMBCFILE *dir = smbc_getFunctionOpendir(m->ctx)(m->ctx, url.c_str());
    if (!dir) {
        error = m->failed(url);
        return std::nullopt;
    }
    std::vector<SmbEntry> entries;
    struct stat st{};
    // One call gives both the entry and its stat data, so no separate request per file is needed.
    // The folder flag comes from st, the size and time from info.
    while (const libsmb_file_info *info = smbc_getFunctionReaddirPlus2(m->ctx)(m->ctx, dir, &st)) {
        const std::string name = info->name ? info->name : "";
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            continue;
        // The time is kept in whole seconds; the nanoseconds are dropped.
        entries.push_back({name, S_ISDIR(st.st_mode), uint64_t(info->size), int64_t(info->mtime_ts.tv_sec)});
    }
    smbc_getFunctionClosedir(m->ctx)(m->ctx, dir);
    return entries;
}

// Opens the network file before touching the PC, then copies in blocks of 64 KB. The target gets
// its new content only by the rename at the end, so an earlier file of that name survives a failed
// copy.
bool LibSmbClient::fetch(const std::string &url, const std::string &localPath, std::string &error)
{
    if (!m->ctx) {
        error = "The network client could not start";
        return false;
    }
    SMBCFILE *in = smbc_getFunctionOpen(m->ctx)(m->ctx, url.c_str(), O_RDONLY, 0);
    if (!in) {
        error = m->failed(url);
        return false;
    }
    // Into a part beside the target, so that a failure leaves no half file under its name.
    const std::string part = localPath + ".smb-part";
    // O_TRUNC empties a part left by an earlier run. Mode 0600 keeps the file to its owner, and
    // the rename carries that mode to the target.
    const int out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    if (!ok)
        error = part + ": " + std::strerror(errno);
    char buf[65536];
    while (ok) {
        const ssize_t n = smbc_getFunctionRead(m->ctx)(m->ctx, in, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            error = m->failed(url);
            ok = false;
        } else if (::write(out, buf, size_t(n)) != n) {
            error = localPath + ": " + std::strerror(errno);
            ok = false;
        }
    }
    smbc_getFunctionClose(m->ctx)(m->ctx, in);
    // The close stands before the test of ok, so it runs after a failed copy too. Its own error
    // counts, since a disk may report a late write failure here, but it does not replace an
    // earlier message.
    if (out >= 0 && ::close(out) != 0 && ok) {
        error = localPath + ": " + std::strerror(errno);
        ok = false;
    }
    // The part lies in the target's folder, so this stays within one directory and replaces an
    // existing file in one step.
    if (ok && ::rename(part.c_str(), localPath.c_str()) != 0) {
        error = localPath + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok)
        ::unlink(part.c_str());
    return ok;
}

// Copies straight to the target name, without a part file. The PC file is opened first, so that an
// unreadable source does not truncate the file on the network.
bool LibSmbClient::put(const std::string &localPath, const std::string &url, std::string &error)
{
    if (!m->ctx) {
        error = "The network client could not start";
        return false;
    }
    const int in = ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = localPath + ": " + std::strerror(errno);
        return false;
    }
    SMBCFILE *out = smbc_getFunctionOpen(m->ctx)(m->ctx, url.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = out != nullptr;
    if (!ok)
        error = m->failed(url);
    char buf[65536];
    while (ok) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            error = localPath + ": " + std::strerror(errno);
            ok = false;
        } else if (smbc_getFunctionWrite(m->ctx)(m->ctx, out, buf, size_t(n)) != n) {
            error = m->failed(url);
            ok = false;
        }
    }
    ::close(in);
    // Written data may still be on its way to the server, so a failed close fails the whole copy.
    // out is null when the open failed.
    if (out && smbc_getFunctionClose(m->ctx)(m->ctx, out) != 0 && ok) {
        error = m->failed(url);
        ok = false;
    }
    return ok;
}

bool LibSmbClient::makeFolders(const std::string &url, std::string &error)
{
    if (!m->ctx) {
        error = "The network client could not start";
        return false;
    }
    // smb://server/share/a/b: the folders begin after the share.
    size_t at = url.find('/', url.find('/', std::strlen("smb://")) + 1);
    while (at != std::string::npos) {
        const size_t next = url.find('/', at + 1);
        const std::string folder = url.substr(0, next);
        struct stat st{};
        if (folder.size() > at + 1 && smbc_getFunctionStat(m->ctx)(m->ctx, folder.c_str(), &st) != 0 &&
            smbc_getFunctionMkdir(m->ctx)(m->ctx, folder.c_str(), 0755) != 0) {
            error = m->failed(folder);
            return false;
        }
        at = next;
    }
    return true;
}

} // namespace

} // namespace transfer

// The one name the module shows.
extern "C" __attribute__((visibility("default"))) transfer::SmbClient *
orvexws_make_smb_client(transfer::SmbShare::AskLogin askLogin)
{
    // The caller owns the object; SmbShare puts it into a unique_ptr.
    return new transfer::LibSmbClient(std::move(askLogin));
}
