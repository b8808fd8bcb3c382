#include "remotegui/ui/PictureBoxControl.h"

namespace remotegui::ui {

std::optional<int> PictureBoxControl::loadPicture(const std::filesystem::path &file, int)
{
    std::string error;
    return LoadPicture(file, error) ? 0 : -1;
}

} // namespace remotegui::ui
