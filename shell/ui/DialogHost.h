// What the shell's dialogs ask of the application: the host the session runs on (for the
// version text), the dialog time-out of the command line, the option words and the web update.
// The application installs itself at start; without it the dialogs see no session, no
// time-out, no options and no web update.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app::ui {

struct ConnectedHost {
    unsigned serverVersion = 0;    // major x 100 + minor
    unsigned encryptAlgorithm = 0; // 0: the link is plain
    std::string algorithmName;
};

class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual std::optional<ConnectedHost> connectedHost() const = 0;
    virtual bool isOptionOn(uint32_t mask) const = 0;
    // The version the program reports to the host (major x 100 + minor).
    virtual unsigned reportedVersion() const = 0;
    // Seconds after which a dialog closes itself as if OK was pressed (0: never).
    virtual unsigned dialogTimeoutSeconds() const = 0;
    // The web-update buttons: whether a query could start now (none: no web-update object,
    // so the button keeps its template state), and the interactive query itself (false: none
    // was started, and the button that asked is disabled).
    virtual std::optional<bool> webUpdateAvailable() const = 0;
    virtual bool queryWebUpdate() = 0;
};

// The installed host, or null.
DialogHost *dialogHost();
// Installs the host (null removes it); returns the previous one.
DialogHost *SetDialogHost(DialogHost *host);

} // namespace app::ui
