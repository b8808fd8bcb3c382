// The places of the subsystems this build does not have yet (remote GUI, file transfer,
// serial lines and modems, printing, the session dialogs): each command
// tells the user the feature is not available yet, and the program goes on.
#pragma once

#include <string_view>

namespace app::ui {

enum class Feature { RemoteGui, FileTransfer, Serial, Printing, SessionDialogs, Preferences, Encryption,
                     Diagnostics, Scripts };

std::string_view FeatureName(Feature feature);
// The notice as a program message box (traced; a headless run answers it at once).
void NotAvailableYet(Feature feature);

} // namespace app::ui
