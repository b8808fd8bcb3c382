// Opening the picture codec module; see PictureCodec.h.
#include "print/image/PictureCodec.h"

#include "platform/modules.h"

namespace print {

PictureCodec *OpenPictureCodec(std::string &error)
{
    return platform::ModuleObject<PictureCodec>(kPictureCodecModule, kPictureCodecEntry,
                                                "pictures other than bitmaps cannot be read: ", error);
}

} // namespace print
