// The host's packets on the service connection; see ServicePacket.h.
#include "app/ui/ServicePacket.h"

#include "platform/bytes.h"

namespace app::ui {

namespace {
constexpr size_t kHeaderSize = 6;
}

ServicePacket ReadServicePacket(std::span<const uint8_t> bytes)
{
    ServicePacket packet;
    if (bytes.size() >= 2)
        packet.command = platform::loadLe16(bytes.data());
    if (packet.isStop() && bytes.size() >= kHeaderSize + 2)
        packet.stopMessage = platform::loadLe16(bytes.data() + kHeaderSize);
    return packet;
}

} // namespace app::ui
