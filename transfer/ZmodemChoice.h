// Whether a transfer list runs with ZMODEM (a serial session whose host is at its command
// level, ZMODEM the configured protocol, and the host's ZMODEM programs present) or with the
// FTX engine, and the one-time check of the host's programs.
#pragma once

#include <string>

namespace transfer {

// The "Ftx" settings of the transfer protocol and the host's program names.
struct ZmodemCommands {
    std::string ftxCmd = "ZMODEM", recCmd = "ZREC", sendCmd = "ZSEND";
};

class ZmodemChoiceHost {
public:
    virtual ~ZmodemChoiceHost() = default;
    // A serial session whose host runs "CSI", its command level.
    virtual bool hostAtCommandLevel() = 0;
    virtual bool zmodemSwitchedOff() = 0;
    virtual bool hostFileExists(const std::string &hostPath) = 0;
    // The missing program's message, Yes/No with No the default; false changes the protocol.
    virtual bool askKeepZmodem(const std::string &text) = 0;
    // The "checking the host" window around the check.
    virtual void showChecking(bool on) = 0;
};

// The application's flags of the check: asked for (cleared by the check) and its result.
struct ZmodemProgramsState {
    bool checkRequested = true;
    bool programsPresent = false;
};

// The decision; a missing program answered with No sets settings.ftxCmd to "UDP".
bool UseZmodemTransfer(ZmodemCommands &settings, ZmodemProgramsState &state, ZmodemChoiceHost &host);

// The host's program name (the task it runs) means its command level.
bool IsCommandLevelProgram(const std::string &program);

} // namespace transfer
