// The transfer's questions to the host feature check, answered when the transfer asks them so
// that the user is warned then of what the server lacks.
#pragma once

#include "transfer/CTransferFile.h"

namespace session::profile {
class CProfile;
}

namespace app::ui {

// The profile outlives the link: both belong to the session.
void SetFtxHostChecks(transfer::FtxLink &link, session::profile::CProfile &profile);

} // namespace app::ui
