// One FTX transfer for the terminal view: the host-started FTX_SEND and FTX_REC without the
// dialog, and the host files the view fetches for others (pictures, help pages).
#pragma once

#include "transfer/CTransferFile.h"

#include <string>

namespace transfer {

struct FtxJob {
    std::string source, target; // the PC name a path, the host name in the PC's character set
    int direction = CTransferFile::kSend;
    uint16_t options = opt::kReplace | opt::kQuiet;
    TranslateMode translate = TranslateMode::None;
};

// The transfer's result code: 0 done, 500 canceled, else the file's result (a skipped
// file is 7). A source with a wildcard moves every file it matches, each under the target
// template, and stops at the first that fails.
uint16_t RunFtx(const FtxLink &link, TransferOwner &owner, const FtxJob &job);

// Receives one host file (its name taken as it is, wildcards too) into a local file, replacing
// it; the result code in *error.
bool FtxReceiveFile(const FtxLink &link, const std::string &hostName, const std::string &localName,
                    TransferOwner &owner, uint16_t *error = nullptr);

} // namespace transfer
