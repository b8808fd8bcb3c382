// libjpeg-turbo behind Error: its fatal errors return here by longjmp and are rethrown as
// exceptions once no coder frame is left in between; its warnings of damaged data are kept.
#include "picvert/jpeg_codec.h"

#include "picvert/api_boundary.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace picvert {
namespace {

// Warnings after which the decoder has made up part of the picture.
constexpr int kDamageWarnings[] = {
    JWRN_ARITH_BAD_CODE, JWRN_BOGUS_PROGRESSION, JWRN_HIT_MARKER, JWRN_HUFF_BAD_CODE,
    JWRN_JPEG_EOF,       JWRN_MUST_RESYNC,       JWRN_NOT_SEQUENTIAL,
};

// libjpeg hands back a pointer to `manager`, so it must stay the first member.
struct CoderErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char fatal[JMSG_LENGTH_MAX];
    char damage[JMSG_LENGTH_MAX]; // the first warning of damaged data, "" when none

    jpeg_error_mgr *attach()
    {
        jpeg_std_error(&manager);
        manager.error_exit = onFatal;
        manager.emit_message = onMessage;
        return &manager;
    }

    static CoderErrors &of(j_common_ptr coder) { return *reinterpret_cast<CoderErrors *>(coder->err); }

    [[noreturn]] static void onFatal(j_common_ptr coder)
    {
        CoderErrors &self = of(coder);
        self.manager.format_message(coder, self.fatal);
        std::longjmp(self.jump, 1);
    }

    // Trace messages are dropped; warnings are counted and damage remembered, not printed.
    static void onMessage(j_common_ptr coder, int level)
    {
        if (level >= 0)
            return;
        CoderErrors &self = of(coder);
        ++self.manager.num_warnings;
        bool damaged = std::ranges::find(kDamageWarnings, self.manager.msg_code) !=
                       std::end(kDamageWarnings);
        if (damaged && self.damage[0] == '\0')
            self.manager.format_message(coder, self.damage);
    }
};

// Frees a coder however its function is left, longjmp included: it is made before setjmp.
class DecompressGuard {
public:
    explicit DecompressGuard(jpeg_decompress_struct &coder) : m_coder(coder) {}
    ~DecompressGuard() { jpeg_destroy_decompress(&m_coder); }

private:
    jpeg_decompress_struct &m_coder;
};

class CompressGuard {
public:
    explicit CompressGuard(jpeg_compress_struct &coder) : m_coder(coder) {}
    ~CompressGuard() { jpeg_destroy_compress(&m_coder); }

private:
    jpeg_compress_struct &m_coder;
};

[[noreturn]] void failCoder(const char *doing, const char *message)
{
    throw Error(std::string(doing) + ": " + message);
}

} // namespace

// Between setjmp and the end of these functions no object with a destructor is made: the
// coder's longjmp would skip it.

JpegHeader readJpegHeader(std::span<const uint8_t> jpeg)
{
    jpeg_decompress_struct coder{};
    CoderErrors errors{};
    DecompressGuard guard(coder);
    coder.err = errors.attach();
    if (setjmp(errors.jump))
        failCoder("JPEG header", errors.fatal);
    jpeg_create_decompress(&coder);
    jpeg_mem_src(&coder, jpeg.data(), jpeg.size());
    jpeg_read_header(&coder, TRUE);
    return {{coder.image_width, coder.image_height}, coder.arith_code != FALSE};
}

void decodeJpeg(std::span<const uint8_t> jpeg, JpegPixels pixels, JpegDimensions expected,
                const RowTarget &rowAt)
{
    jpeg_decompress_struct coder{};
    CoderErrors errors{};
    DecompressGuard guard(coder);
    coder.err = errors.attach();
    if (setjmp(errors.jump))
        failCoder("JPEG data", errors.fatal);
    jpeg_create_decompress(&coder);
    jpeg_mem_src(&coder, jpeg.data(), jpeg.size());
    jpeg_read_header(&coder, TRUE);
    coder.out_color_space = pixels == JpegPixels::Bgr ? JCS_EXT_BGR : JCS_GRAYSCALE;
    jpeg_start_decompress(&coder);
    if (coder.output_width != expected.width || coder.output_height != expected.height)
        failCoder("JPEG data", "picture size differs from its header's");

    while (coder.output_scanline < coder.output_height) {
        JSAMPROW row = rowAt(coder.output_scanline);
        jpeg_read_scanlines(&coder, &row, 1);
        if (errors.damage[0] != '\0')
            failCoder("JPEG data damaged", errors.damage);
    }
    jpeg_finish_decompress(&coder);
    if (errors.damage[0] != '\0')
        failCoder("JPEG data damaged", errors.damage);
}

JpegBytes encodeJpeg(JpegDimensions size, const BgrRowSource &rowAt, int quality)
{
    jpeg_compress_struct coder{};
    CoderErrors errors{};
    // The stream grows in the coder's malloc'd buffer; taken over, or freed, at the end.
    JpegBytes out;
    unsigned char *stream = nullptr;
    unsigned long streamSize = 0;
    CompressGuard guard(coder);
    coder.err = errors.attach();
    if (setjmp(errors.jump)) {
        std::free(stream);
        failCoder("JPEG encoder", errors.fatal);
    }
    jpeg_create_compress(&coder);
    jpeg_mem_dest(&coder, &stream, &streamSize);
    coder.image_width = size.width;
    coder.image_height = size.height;
    coder.input_components = 3;
    coder.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&coder);
    jpeg_set_quality(&coder, quality, TRUE);
    jpeg_start_compress(&coder, TRUE);
    while (coder.next_scanline < coder.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rowAt(coder.next_scanline));
        jpeg_write_scanlines(&coder, &row, 1);
    }
    jpeg_finish_compress(&coder);
    out.data.reset(stream);
    out.size = streamSize;
    return out;
}

} // namespace picvert
