// How the host-file cache copies one file between the host and the PC: the terminal view's
// client-side FTX transfer in the program; a stand-in answers "not available" until that is
// wired to the remote GUI, and tests give a fake.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace remotegui {

enum class TransferDirection { HostToPc, PcToHost };

struct HostTransfer {
    std::string source;
    std::filesystem::path target;
    TransferDirection direction;
    // 0: the session's host; 0x80000000 + number: another host of the network.
    uint32_t hostSelector;
    // The FTX transfer mode: the cache's own, or 2 for text pages.
    uint8_t mode;
    uint32_t option;
};

class HostFileTransfer {
public:
    virtual ~HostFileTransfer() = default;
    // True when the file arrived; false with why set otherwise.
    virtual bool Transfer(const HostTransfer &transfer, std::string &why) = 0;
    // The number of the session's host; none when the session has no host name.
    virtual std::optional<uint16_t> SessionHostNumber() const = 0;
};

class NoHostFileTransfer final : public HostFileTransfer {
public:
    bool Transfer(const HostTransfer &transfer, std::string &why) override
    {
        why = "Host files are not available: no file transfer for the remote GUI (" + transfer.source + ").";
        return false;
    }
    std::optional<uint16_t> SessionHostNumber() const override { return std::nullopt; }
};

} // namespace remotegui
