// The texts of ImageStrings.h.
#include "print/image/ImageStrings.h"

#include "platform/resources.h"

namespace print {

namespace {

using platform::resources::StringEntry;

constexpr StringEntry kStrings[] = {
    {kDibNotBitmap, "The file is not a bitmap picture"},
    {kDibShortRead, "The bitmap picture could not be read whole"},
    {kDibNoMemory, "Not enough memory for the picture"},
    {kImageMissing, "The picture file %1 does not exist or is empty."},
    {kImageUnreadable, "The file %1 is neither a picture nor a video that can be played."},
};
static_assert(platform::resources::idsAreUnique(kStrings));

} // namespace

void RegisterImageStrings()
{
    platform::resources::addStrings(platform::resources::Module::Program, "print_image", kStrings);
}

} // namespace print
