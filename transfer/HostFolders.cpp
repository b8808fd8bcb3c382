/*
 * Asks the host whether a path exists and makes folders there, with packets sent over the caller's
 * link. CreateORVEXDir asks first and goes on to CreateHostFolder only when nothing was found.
 * CreateHostFolder rewrites the path into the form of the request and hands it to
 * sendFolderRequests, which sends its packets in a fixed order and gives up at the first that
 * fails. Nothing is kept between calls.
 */
#include "transfer/HostFolders.h"

#include "transfer/HostListing.h"
#include "transfer/NameConversion.h"

#include "session/FileRequests.h"
#include "session/SessionTrace.h"

#include <vector>

namespace transfer {

namespace {
constexpr size_t kFolderFill = 8192;
}

bool HostFileExists(const FtxLink &link, const std::string &path)
{
    // Both the exchange and the answer code must be good, so a failed exchange reads as "not
    // there" and CreateORVEXDir then tries to make the folder.
    session::CPacketFFirst find(&link.packet, path, findvalue::kExists);
    return find.Do() && find.rc() == 0;
}

bool CreateORVEXDir(const FtxLink &link, const std::string &path)
{
    if (path.empty())
        return false;
    const char *p = path.c_str();
    session::trace("\n\n***********************************");
    session::trace("\nCreateORVEXDir(%s): (IN)", p);
    session::trace("\nCreateORVEXDir(%s): (Step 1) NewFtx support ?", p);
    // A server without the feature is told of to the user; the creation is tried all the same.
    if (!Passes(link.hostMakesFolders))
        session::trace("Feature is NOT supported: requires new QWindows connection");
    session::trace("\nCreateORVEXDir(%s): (Step 2) Check Existance", p);
    bool made = HostFileExists(link, path);
    if (made)
        session::trace("%s dir already exists", p);
    else
        made = CreateHostFolder(link, path);
    session::trace("\nCreateORVEXDir(%s): (OUT)- bRc=%s", p, made ? "TRUE" : "FALSE");
    session::trace("\n***********************************\n\n");
    return made;
}

namespace {

bool sendFolderRequests(const FtxLink &link, const std::string &path, const std::string &folder)
{
    const char *p = path.c_str();
    session::trace("\nCreateORVEXDir(%s): (Step 1) Creation", p);
    session::CPacketMakeDir make(&link.packet, folder);
    if (!make.Do() || make.rc() != 0)
        return false;
    // From version 140 on the one request is enough; for 139 the fill and close below must follow.
    if (link.serverVersion >= kServerMakesFolders)
        return true;
    session::trace("\n_CreateORVEXDir(%s): (Step 2) Filling with zeroes", p);
    session::CPacketTCPWrite fill(&link.packet, 0);
    fill.setLength(kFolderFill);
    if (!fill.Do() || fill.rc() != 0)
        return false;
    const std::vector<uint8_t> zeros(kFolderFill, 0);
    // rc() is checked again after RecvTcpAnswer, since the first check came before the data was
    // sent.
    if (fill.TcpSend(zeros.data(), zeros.size()) != long(kFolderFill) || !fill.RecvTcpAnswer() || fill.rc() != 0)
        return false;
    session::trace("\n_CreateORVEXDir(%s): (Step 3) Closing", p);
    session::CPacketClose close(&link.packet, folder, 0, 0);
    return close.Do() && close.rc() == 0;
}

} // namespace

bool CreateHostFolder(const FtxLink &link, const std::string &path)
{
    if (path.empty())
        return false;
    const char *p = path.c_str();
    session::trace("\n_CreateORVEXDir(%s): (IN)", p);
    auto [folder, drive] = SplitDriveSuffix(path);
    // An empty folder part becomes "/", and one that ends in '/' gets no second slash.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    folder += drive;
    const bool made = sendFolderRequests(link, path, folder);
    session::trace("%s to make dir '%s'", made ? "Succeeded" : "FAILED", p);
    session::trace("\n_CreateORVEXDir(%s): (OUT)- bRc=%s", p, made ? "TRUE" : "FALSE");
    return made;
}

} // namespace transfer
