// One FTX transfer for the terminal view: the list of a host-started FTX_SEND or FTX_REC, the
// whole transfer where nobody watches it, and the host files the view fetches for others
// (pictures, help pages).
#pragma once

#include "transfer/CTransferFile.h"
#include "transfer/TransferList.h"

#include <string>

namespace transfer {

struct FtxJob {
    std::string source, target; // the PC name a path, the host name in the PC's character set
    int direction = CTransferFile::kSend;
    uint16_t options = opt::kReplace | opt::kQuiet;
    TranslateMode translate = TranslateMode::None;
};

// The files a job moves: the source itself, or every file a wildcard source matches, each
// under the target template (a pattern that matches nothing stays, for the engine to say what
// is missing). A refused name or a full list ends the listing with what it has.
ListResult FillFtxList(const FtxLink &link, TransferOwner &owner, const FtxJob &job, TransferList &list);
// A listing that could not finish as a transfer's result code; 0 when the list may run.
uint16_t ListingResult(ListResult listed);
// The list's files one after another under the owner, up to the first that fails (its result).
uint16_t RunFtxList(const FtxLink &link, TransferOwner &owner, const TransferList &list, TranslateMode translate);

// The transfer's result code: 0 done, 500 canceled, else the file's result (a skipped
// file is 7). A source with a wildcard moves every file it matches, each under the target
// template, and stops at the first that fails.
uint16_t RunFtx(const FtxLink &link, TransferOwner &owner, const FtxJob &job);

// Receives one host file (its name taken as it is, wildcards too) into a local file, replacing
// it; the result code in *error.
bool FtxReceiveFile(const FtxLink &link, const std::string &hostName, const std::string &localName,
                    TransferOwner &owner, uint16_t *error = nullptr);

} // namespace transfer
