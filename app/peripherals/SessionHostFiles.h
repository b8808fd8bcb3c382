// The remote GUI's host files in the program: the host-file cache fetches them with an FTX
// transfer over the frame's session (its packets, or the TCP file path where the host has it).
#pragma once

#include <functional>
#include <optional>

#include "hostfiles/HostFileTransfer.h"
#include "transfer/CTransferFile.h"

namespace app::ui {

class SessionHostFiles final : public remotegui::HostFileTransfer {
public:
    // linkOf: the session's transfer link, none while no session is connected.
    explicit SessionHostFiles(std::function<std::optional<transfer::FtxLink>()> linkOf) : m_linkOf(std::move(linkOf)) {}

    bool Transfer(const remotegui::HostTransfer &transfer, std::string &why) override;
    // The session does not know its host's number in the network's host list.
    std::optional<uint16_t> SessionHostNumber() const override { return std::nullopt; }

private:
    std::function<std::optional<transfer::FtxLink>()> m_linkOf;
};

} // namespace app::ui
