// The program's modeless message box as the window of its own window object.
#pragma once

#include "remotegui/ui/HostControl.h"
#include "remotegui/widgets/CwmMsgBox.h"

namespace remotegui::ui {

class MessageBoxControl final : public CwmMsgBox, public HostControl {
public:
    MessageBoxControl(const MsgBoxContent &content, std::function<void(int)> pressed)
        : CwmMsgBox(content, std::move(pressed))
    {
    }
    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::MessageBox; }
};

} // namespace remotegui::ui
