#include "app/wiring/FtxHostChecks.h"

#include "connection/CycleMessages.h"
#include "connection/HostFeatures.h"

namespace app::ui {

void SetFtxHostChecks(transfer::FtxLink &link, session::profile::CProfile &profile)
{
    using connection::HostFeatures;
    session::profile::CProfile *p = &profile;
    link.serverIs300 = [p] {
        return HostFeatures::CheckRequiredVersion(*p, {300, true, {}, false, connection::msg::kServerLacksFeatures});
    };
    link.hostMakesFolders = [p] {
        return HostFeatures::IsFeatureSupported(
            *p, {connection::feature::kNewFtx, true, nullptr, {}, false, connection::msg::kServerLacksFeatures});
    };
}

} // namespace app::ui
