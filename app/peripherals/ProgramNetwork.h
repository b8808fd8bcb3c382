// The Windows network in the program: a failure to browse it is shown in a box that lets the
// user stop such boxes ("Show Windows Network Errors" in Frame Info, also on the advanced
// features sheet), and the network folder chooser of the diagnostics menu.
#pragma once

#include <string>

class QWidget;

namespace app {
class CActivity;
}

namespace app::ui {

inline constexpr char kShowNetworkErrorsKey[] = "Show Windows Network Errors";

void ShowNetworkError(CActivity &activity, const std::string &text);
// The chooser over the whole network, a login asked when a server wants one; the choice is
// not used.
void TestNetworkFolderChooser(CActivity &activity, QWidget *parent);

} // namespace app::ui
