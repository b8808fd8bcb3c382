// The program's version text as the About box, the unsupported-version report and the
// message dialogs show it, and the interactive web-update query their buttons start.
#pragma once

#include <string>

namespace app::ui {

// "Beta 3.20.01 [<compile date> - <compile time>] "; with details, the connected host's
// version and link cipher, and the version reported to the host when the user chose another.
std::string GetVersionString(std::string &text, bool details);

// The application's interactive web-update query; true when one was started.
bool QueryWebUpdate();

} // namespace app::ui
