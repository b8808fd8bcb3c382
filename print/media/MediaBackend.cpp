// Opening the media module; PlaySound through it. See MediaBackend.h.
#include "print/media/MediaBackend.h"

#include "print/media/PlaySound.h"

#include "platform/modules.h"

namespace media {

MediaBackend *OpenMediaBackend(std::string &error)
{
    return platform::ModuleObject<MediaBackend>(kMediaBackendModule, kMediaBackendEntry,
                                                "the media engine cannot be loaded: ", error);
}

bool PlaySound(const std::string &name)
{
    std::string error;
    MediaBackend *backend = OpenMediaBackend(error);
    return backend && backend->playSound(name);
}

} // namespace media
