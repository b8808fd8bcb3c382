// What the preferences, display and special keys dialogs show and hand back. The profile fills one, the
// dialog edits it, and the profile applies the differences with their notifications; the
// dialog windows themselves live with the program's other windows.
#pragma once

#include "session/profile/DialEntry.h"
#include "session/profile/LogFont.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace session::profile {

struct PreferenceValues {
    bool autoDisconnect = false;
    int lightMode = 0; // 0 CURRENT, 1 EMULATION, 2 FIXED
    bool capsOn = false, numOn = false;
    uint8_t serverKind = 3, serverMode = 0;
    bool exitWithoutDisconnect = false, exitOnDisconnect = false, safeDisconnection = false;
    std::string account;
    // The account the host reports the session logged in with (empty without one); shown only.
    std::string loggedInAccount;
    std::string server, address;
    uint16_t port = 0, comPort = 0;
    std::string password; // plain, as typed (UTF-8; see ProfilePassword.h)
    // Decimal texts, as the dialog's fields hold them; an empty printer number is 0.
    std::string printerNumber, printerClass, pageLength, lineLength, winOnlyPrinterClass;
    bool winOnly = false;
    std::optional<DialEntry> dialEntry;
    bool modem = false;
    std::string phoneBook;
};

struct DisplayValues {
    LogFont font;
    uint16_t cols = 80, rows = 24;
    bool modeDisplay = true;
    bool coupleH = false, coupleV = false;
    bool fontAdjust = false, blockMode = false;
    int titleMode = 0;
    std::string fixedTitle;
    int16_t terminalClass = 210;
    bool semiGraphicsMapping = true, controlsMapping = true;
};

// The special keys dialog: the Alt, F1 and Print Screen switches, and the accelerator as
// positions in the lists of AcceleratorKeyLists.h (-1: the stored code is not in the list).
struct SpecialKeyValues {
    bool altKey = false, f1Key = true, prtScKey = true;
    int keyIndex = -1, mod1Index = -1, mod2Index = -1;
};

// Runs a dialog on the values; true when it ended with OK.
template <typename Values>
using EditDialog = std::function<bool(Values &)>;

} // namespace session::profile
