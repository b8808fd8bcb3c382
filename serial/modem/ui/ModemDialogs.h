// The templates and texts of the modem dialogs; added once, before the first is made.
#pragma once

namespace serial::modem::ui {

void RegisterModemDialogs();

} // namespace serial::modem::ui
