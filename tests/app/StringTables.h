// The program refuses to start while two string tables give one number; its tests say so
// instead of failing on every check.
#pragma once

#include "shell/ShellStrings.h"
#include "app/ui/CaptureStrings.h"
#include "shell/ui/DialogStrings.h"
#include "app/ui/FrameStrings.h"
#include "app/ui/PrinterSelection.h"
#include "session/SessionStrings.h"

#include <stdexcept>
#include <string>

namespace app::ui {

// Empty when every table of the program could be added, else the clash.
inline std::string stringTableClash()
{
    try {
        RegisterShellStrings();
        RegisterFrameStrings();
        session::registerSessionStrings();
        RegisterCaptureStrings();
        RegisterDialogStrings();
        RegisterPrinterStrings();
        return {};
    } catch (const std::logic_error &e) {
        return e.what();
    }
}

} // namespace app::ui
