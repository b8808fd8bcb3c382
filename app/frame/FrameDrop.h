// Files dropped on the main frame: when the frame takes them, and which of a drop's items
// are files it can send.
#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace app::ui {

struct DropFacts {
    bool pasting = false;
    bool connected = false;
    bool haveProfile = false;
    std::string hostLogin;  // empty until the host has told it
    // Either transfer permission of the session (a session without a QCOM server has both).
    bool mayTransfer = false;
};

// Drops are taken exactly when not pasting, connected, with a profile whose host login name is
// known, on a session that may send or receive files.
bool AcceptsDroppedFiles(const DropFacts &facts);

// The local files and folders of a drop, in its order; other addresses are left out.
std::vector<std::string> DroppedFiles(const QMimeData &data);

} // namespace app::ui
