// The host-file cache's transfer over the session's FTX link: one file each way, quietly (no
// dialog, an existing target replaced), the cache's text mode as the FTX translation.
#pragma once

#include "remotegui/HostFileTransfer.h"
#include "transfer/CTransferFile.h"

#include <functional>
#include <optional>

namespace print::hostfiles {

class FtxHostFileTransfer final : public remotegui::HostFileTransfer {
public:
    // linkOf: the session's link, none while no session is connected.
    using LinkSource = std::function<std::optional<transfer::FtxLink>()>;
    explicit FtxHostFileTransfer(LinkSource linkOf) : m_linkOf(std::move(linkOf)) {}

    bool Transfer(const remotegui::HostTransfer &request, std::string &why) override;
    // The session does not tell its host's number: files of other hosts go by their selector.
    std::optional<uint16_t> SessionHostNumber() const override { return std::nullopt; }

private:
    LinkSource m_linkOf;
};

} // namespace print::hostfiles
