// The DWM connection on the session's handed-over service socket: plain, or through the link
// object that encrypts it, which the executor owns from the hand-over on. The socket number
// itself stays the session's to close.
#pragma once

#include <memory>

#include "remotegui/DwmHost.h"

namespace session::crypt {
class CSimpleEncript;
}

namespace remotegui {

class DwmSocketLink final : public DwmLink {
public:
    DwmSocketLink(int socket, std::unique_ptr<session::crypt::CSimpleEncript> encryption);
    ~DwmSocketLink() override;

    long Available(bool &error) override;
    long Receive(uint8_t *into, size_t size) override;
    long Send(std::span<const uint8_t> bytes) override;
    void Close() override;

    int socket() const { return m_socket; }
    // The session closed the socket itself: it is no longer ours to read, answer on or close.
    void Detach() { m_socket = -1; }
    bool IsEncrypting() const;
    // Decrypted bytes wait although the socket may have none: the next read must come anyway.
    bool HasWaitingBytes() const;

private:
    int m_socket;
    std::unique_ptr<session::crypt::CSimpleEncript> m_encryption;
};

} // namespace remotegui
