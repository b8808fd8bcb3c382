// Windows network folders: the client module is opened on the first use of a network folder.
#include "transfer/SmbShare.h"

#include "transfer/SmbClient.h"

#include "platform/modules.h"

namespace transfer {
namespace {

constexpr std::string_view kScheme = "smb://";

} // namespace

bool IsNetworkFolder(const std::string &path) { return path.starts_with(kScheme); }

bool IsNetworkServer(const std::string &path)
{
    const size_t slash = path.find('/', kScheme.size());
    return IsNetworkFolder(path) && path.size() > kScheme.size() &&
           (slash == std::string::npos || slash + 1 == path.size());
}

// askLogin waits here until the first use creates the client.
struct SmbShare::Context {
    AskLogin askLogin;
    std::unique_ptr<SmbClient> client;
};

SmbShare::SmbShare(AskLogin askLogin) : m(std::make_unique<Context>()) { m->askLogin = std::move(askLogin); }

// Defined here because the header only declares Context, and the unique_ptr needs the full type to
// delete it.
SmbShare::~SmbShare() = default;

// Creates the client once and returns the same one afterwards. When the module is not found
// nothing is stored, so the next call tries again. The pointer stays owned by this object.
SmbClient *SmbShare::client(std::string &error)
{
    if (!m->client) {
        std::string reason;
        // The entry comes back untyped, so MakeSmbClient must match the signature of the module's
        // exported function.
        auto *make = reinterpret_cast<MakeSmbClient *>(platform::ModuleEntry(kSmbClientModule, kSmbClientEntry, reason));
        if (!make) {
            error = "Windows network folders are not available: " + reason;
            return nullptr;
        }
        m->client.reset(make(m->askLogin));
    }
    return m->client.get();
}

std::optional<std::vector<app::NetResource>> SmbShare::browse(const std::string &server, const std::string &workgroup,
                                                                std::string &error)
{
    SmbClient *c = client(error);
    // On a null client the error text has already been filled in by client().
    return c ? c->browse(server, workgroup, error) : std::nullopt;
}

std::optional<std::vector<SmbEntry>> SmbShare::list(const std::string &url, std::string &error)
{
    SmbClient *c = client(error);
    return c ? c->list(url, error) : std::nullopt;
}

bool SmbShare::fetch(const std::string &url, const std::string &localPath, std::string &error)
{
    SmbClient *c = client(error);
    return c && c->fetch(url, localPath, error);
}

bool SmbShare::put(const std::string &localPath, const std::string &url, std::string &error)
{
    SmbClient *c = client(error);
    return c && c->put(localPath, url, error);
}

bool SmbShare::makeFolders(const std::string &url, std::string &error)
{
    SmbClient *c = client(error);
    return c && c->makeFolders(url, error);
}

} // namespace transfer
