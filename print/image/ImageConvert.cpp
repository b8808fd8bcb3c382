// Picture conversion; see ImageConvert.h.
#include "print/image/ImageConvert.h"

#include "platform/atomicfile.h"
#include "print/image/PictureFile.h"

#include <vector>

namespace print {

int SaveAsImage(const std::filesystem::path &source, const std::filesystem::path &target, bool asBmp,
                std::string &error)
{
    if (source.empty() || target.empty()) {
        error = "no source or no target picture";
        return kSaveAsFailed;
    }
    CDib picture;
    if (!LoadAnyPicture(source, picture, error))
        return kSaveAsFailed;
    std::string bytes;
    if (asBmp) {
        QSize size;
        const CDib rgb(picture.MakeBitmap(size), 24);
        bytes.assign(reinterpret_cast<const char *>(rgb.Block().data()), rgb.Block().size());
    } else {
        std::vector<uint8_t> jpeg;
        if (!EncodeJpeg(picture, kSaveAsJpegQuality, jpeg, error))
            return kSaveAsFailed;
        bytes.assign(jpeg.begin(), jpeg.end());
    }
    try {
        platform::saveFileAtomically(target, bytes);
    } catch (const platform::FileSaveError &e) {
        error = e.what();
        return kSaveAsFailed;
    }
    return kSaveAsDone;
}

} // namespace print
