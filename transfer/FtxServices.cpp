#include "transfer/FtxServices.h"

namespace transfer {

uint16_t RunFtx(const FtxLink &link, TransferOwner &owner, const FtxJob &job)
{
    CTransferFile engine(link, owner, job.source, job.target, job.direction, job.translate, true);
    if (engine.Transfer())
        return 0;
    return engine.ReportError(!(owner.optionsWord() & opt::kQuiet));
}

bool FtxReceiveFile(const FtxLink &link, const std::string &hostName, const std::string &localName,
                    TransferOwner &owner, uint16_t *error)
{
    FtxJob job{hostName, localName, CTransferFile::kReceive, uint16_t(owner.optionsWord() | opt::kReplace),
               TranslateMode::None};
    owner.optionsWord() = job.options;
    const uint16_t result = RunFtx(link, owner, job);
    if (error)
        *error = result;
    return result == 0;
}

} // namespace transfer
