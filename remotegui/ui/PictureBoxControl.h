// The picture box as a host control of a form: the widget of picture types 1, 0x510 and 0x530.
#pragma once

#include "remotegui/ui/HostControl.h"
#include "remotegui/widgets/CWMPictBox.h"

namespace remotegui::ui {

class PictureBoxControl final : public CWMPictBox, public HostControl {
public:
    explicit PictureBoxControl(QWidget *parent) : CWMPictBox(parent) {}
    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::PictureBox; }
    // Any kind: the file's picture stretched over the box.
    std::optional<int> loadPicture(const std::filesystem::path &file, int kind) override;
    std::optional<int> drawPicture(const PictureDrawing &drawing) override;
    std::optional<uint16_t> zoomPicture(int xl, int yl, uint16_t flags, std::string &error) override
    {
        return Zoom(xl, yl, flags, error);
    }
};

} // namespace remotegui::ui
