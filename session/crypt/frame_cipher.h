// The frames of one link-encryption algorithm: cutting data into encrypted frames, and
// reassembling frames from bytes that arrive in pieces of any size.
#pragma once

#include "session/crypt/status.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace session::crypt {

// The largest padded length of a block-cipher frame: the receiver's frame buffer.
inline constexpr size_t kMaxBlockFrameData = 32768;
// The largest data length of a stream-cipher (algorithm 1) frame.
inline constexpr size_t kMaxStreamFrameData = 65532;

class FrameCipher {
public:
    virtual ~FrameCipher() = default;

    // Appends the frames of data to out: one frame, or several when data is longer than a
    // frame may carry. No data makes no frame.
    virtual void encrypt(std::span<const uint8_t> data, std::vector<uint8_t> &out) = 0;

    // Feeds received bytes; appends the plain bytes of every frame they complete and keeps
    // an incomplete frame for the next call. A header that cannot be a frame of this
    // algorithm is an error, after which the link is out of step and must be closed.
    virtual Status decrypt(std::span<const uint8_t> in, std::vector<uint8_t> &plain) = 0;

    // Forgets a frame being received, so the next byte starts a new frame.
    virtual void resetReceive() = 0;

    // While a frame is being received: its length as the packet layer sizes reads by it
    // (the data length for the stream cipher, header plus padded length for the others,
    // once the header is complete); 0 otherwise.
    virtual size_t frameLength() const = 0;
    // The bytes of the current frame not received yet; 0 outside a frame.
    virtual size_t frameRest() const = 0;
    // True once any byte of a frame arrived and until the frame is complete, a cut header
    // included.
    virtual bool midFrame() const = 0;
};

} // namespace session::crypt
