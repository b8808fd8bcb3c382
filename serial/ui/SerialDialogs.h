// The template and texts of the port settings dialog.
#pragma once

namespace serial::ui {

// Adds them once for the run.
void RegisterSerialDialogs();

} // namespace serial::ui
