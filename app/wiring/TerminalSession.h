// Gives the application its terminal view and its session over the session cycle: the frame
// then shows the host's screen and its session commands work.
#pragma once

namespace app::ui {

class COrvexwsApp;

// The profile is the command line's first file argument, when there is one.
void InstallTerminalSession(COrvexwsApp &app);

} // namespace app::ui
