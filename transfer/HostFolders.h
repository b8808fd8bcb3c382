// Folders on the host: whether a path exists, and making a folder (older servers also need the
// new entry filled and closed by the work station).
#pragma once

#include "transfer/CTransferFile.h"

#include <string>

namespace transfer {

// Servers below this version leave a new folder entry for the work station to fill and close.
inline constexpr uint16_t kServerMakesFolders = 140;

// A FIND with the existence value answers code 0.
bool HostFileExists(const FtxLink &link, const std::string &path);
// The folder exists afterwards (already there, or made now).
bool CreateORVEXDir(const FtxLink &link, const std::string &path);
// Makes the folder: the request goes as "a/b/:s" for "a/b:s".
bool CreateHostFolder(const FtxLink &link, const std::string &path);

} // namespace transfer
