// The capture file's string table.
#include "app/frame/CaptureStrings.h"

#include "platform/resources.h"

#include <mutex>

namespace app::ui {

namespace {

using platform::resources::StringEntry;

// The filter lists the dialog's choices in their order: 1 text, 2 bitmap.
constexpr StringEntry kCaptureStrings[] = {
    {ids::kCaptureTitle, "Capture File"},
    {ids::kCaptureBadExtension, "A capture file must end in .bmp or .txt, not .%1."},
    {ids::kCaptureReplace, "%1 already exists.\nDo you want to replace it?"},
    {ids::kCaptureFilter, "Text Files (*.txt);;Bitmap Files (*.bmp)"},
    {ids::kCaptureCannotWrite, "The screen could not be saved into %1: %2"},
    {ids::kCaptureSaving, "Saving the screen..."},
};
static_assert(platform::resources::idsAreUnique(kCaptureStrings));

} // namespace

void RegisterCaptureStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::resources::addStrings(platform::resources::Module::Program, "capture file", kCaptureStrings);
    });
}

} // namespace app::ui
