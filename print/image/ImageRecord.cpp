// Reading the image record; see ImageRecord.h.
#include "print/image/ImageRecord.h"

#include "platform/bytes.h"
#include "print/image/ImageLayout.h"

#include <algorithm>
#include <array>

namespace print {

bool ImageRecord::IsInline() const { return options & ImgOptions::kInlineData; }

std::optional<ImageRecord> ImageRecord::Parse(std::span<const uint8_t> block, std::string &error)
{
    std::array<uint8_t, kHeaderSize> head{};
    std::copy_n(block.begin(), std::min(block.size(), head.size()), head.begin());
    platform::LeReader in(head);
    ImageRecord r;
    r.options = in.u32();
    r.unit = in.u32();
    r.x = in.i32();
    r.y = in.i32();
    r.width = in.i32();
    r.height = in.i32();
    r.rotation = in.i16();
    const uint32_t length = in.u32();
    const std::span<const uint8_t> rest = block.size() > kHeaderSize ? block.subspan(kHeaderSize) : std::span<const uint8_t>();
    if (length > rest.size()) {
        error = "image record: length " + std::to_string(length) + " at offset 26 exceeds the " +
                std::to_string(rest.size()) + " bytes that follow";
        return std::nullopt;
    }
    const std::span<const uint8_t> body = rest.first(length);
    if (r.IsInline()) {
        r.data = body;
        return r;
    }
    const auto end = std::find(body.begin(), body.end(), uint8_t(0));
    const size_t nameLength = size_t(end - body.begin());
    if (end == body.end() || body.size() - nameLength - 1 < kHostInfoSize) {
        error = "image record: the file name is not followed by its terminator and 18 bytes of file information";
        return std::nullopt;
    }
    r.hostName.assign(reinterpret_cast<const char *>(body.data()), nameLength);
    r.hostInfo = body.subspan(nameLength + 1, kHostInfoSize);
    return r;
}

} // namespace print
