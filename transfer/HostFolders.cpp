#include "transfer/HostFolders.h"

#include "transfer/HostListing.h"
#include "transfer/NameConversion.h"

#include "session/FileRequests.h"

#include <vector>

namespace transfer {

namespace {
constexpr size_t kFolderFill = 8192;
}

bool HostFileExists(const FtxLink &link, const std::string &path)
{
    session::CPacketFFirst find(&link.packet, path, findvalue::kExists);
    return find.Do() && find.rc() == 0;
}

bool CreateORVEXDir(const FtxLink &link, const std::string &path)
{
    if (path.empty())
        return false;
    return HostFileExists(link, path) || CreateHostFolder(link, path);
}

bool CreateHostFolder(const FtxLink &link, const std::string &path)
{
    if (path.empty())
        return false;
    auto [folder, drive] = SplitDriveSuffix(path);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    folder += drive;
    session::CPacketMakeDir make(&link.packet, folder);
    if (!make.Do() || make.rc() != 0)
        return false;
    if (link.serverVersion >= kServerMakesFolders)
        return true;
    session::CPacketTCPWrite fill(&link.packet, 0);
    fill.setLength(kFolderFill);
    if (!fill.Do() || fill.rc() != 0)
        return false;
    const std::vector<uint8_t> zeros(kFolderFill, 0);
    if (fill.TcpSend(zeros.data(), zeros.size()) != long(kFolderFill) || !fill.RecvTcpAnswer() || fill.rc() != 0)
        return false;
    session::CPacketClose close(&link.packet, folder, 0, 0);
    return close.Do() && close.rc() == 0;
}

} // namespace transfer
