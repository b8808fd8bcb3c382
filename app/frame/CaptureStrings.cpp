// The capture file's string table.
#include "app/frame/CaptureStrings.h"

#include "shell/ui/DialogStrings.h"
#include "shell/ui/DialogTemplate.h"

#include "platform/resources.h"

#include <array>
#include <mutex>

namespace app::ui {

namespace {

using platform::resources::StringEntry;
using K = DlgCtl;

// Texts of the existing capture file's question.
enum : unsigned { tExists = 63780, tAppend, tOverwrite, tCancel };

// The filter lists the dialog's choices in their order: 1 text, 2 bitmap.
constexpr StringEntry kCaptureStrings[] = {
    {ids::kCaptureTitle, "Capture File"},
    {ids::kCaptureBadExtension, "A capture file must end in .bmp or .txt, not .%1."},
    {ids::kCaptureFilter, "Text Files (*.txt);;Bitmap Files (*.bmp)"},
    {ids::kCaptureCannotWrite, "The screen could not be saved into %1: %2"},
    {ids::kCaptureSaving, "Saving the screen..."},
    {tExists, "This capture file exists already:"},
    {tAppend, "&Add the screen at its end"},
    {tOverwrite, "&Write the file anew"},
    {tCancel, "Cancel"},
};
static_assert(platform::resources::idsAreUnique(kCaptureStrings));

constexpr DlgItem kExistingFile[] = {
    {IDC_STATIC, K::Label, 7, 7, 246, 10, tExists},
    {1153, K::Label, 7, 20, 246, 20, 0},
    {5059, K::DefButton, 7, 48, 104, 14, tAppend},
    {5058, K::Button, 115, 48, 84, 14, tOverwrite},
    {IDCANCEL, K::Button, 203, 48, 50, 14, tCancel},
};
static_assert(controlIdsAreUnique(kExistingFile));
constexpr std::array<DlgTemplate, 1> kTemplates = {{{192, ids::kCaptureTitle, 260, 70, kExistingFile}}};

} // namespace

void RegisterCaptureStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The question before a bitmap replaces a file is the dialogs' own.
        RegisterDialogStrings();
        platform::resources::addStrings(platform::resources::Module::Program, "capture file", kCaptureStrings);
        AddDialogTemplates(kTemplates);
    });
}

} // namespace app::ui
