#include "remotegui/PictureCommands.h"

#include "platform/bytes.h"
#include "remotegui/CDwm.h"
#include "remotegui/DwmStrings.h"
#include "remotegui/HostWindows.h"

namespace remotegui {

using platform::loadLe16;

int32_t DoLoadPicture(CDwm &dwm, std::span<uint8_t> packet)
{
    const int32_t number = int16_t(loadLe16(packet.data() + 16));
    const int kind = int16_t(loadLe16(packet.data() + 26));
    terminal::CWMObj *obj = dwm.LookupWindow(number, LookupMode::Find);
    auto *window = obj ? dynamic_cast<HostWindow *>(obj->GetWnd()) : nullptr;
    if (!window)
        return -1;
    // The name stays in the OEM code page, as the host's file names are kept.
    const std::optional<InStrings> in = dwm.GetInStrings(1, 1);
    if (!in || in->texts.empty() || in->texts[0].empty())
        return -1;
    const std::optional<std::filesystem::path> local = dwm.cache().GetCachedFile(in->texts[0], in->trailer);
    if (!local) {
        dwm.SetErrorText(PictureNotAvailableText(in->texts[0], dwm.cache().lastError()));
        return -1;
    }
    return window->loadPicture(*local, kind).value_or(-1);
}

int32_t DoSavePicture(CDwm &dwm, std::span<uint8_t>)
{
    dwm.SetErrorText(ResourceFilesNotAvailableText());
    return -1;
}

} // namespace remotegui
