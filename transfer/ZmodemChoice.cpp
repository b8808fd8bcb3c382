/*
 * Decides whether a transfer uses ZMODEM: the configured command, the host's level and its switch
 * must all allow it, and the last check must have found the programs on the host. That check runs
 * only on request, and its result stays in the state for later calls.
 */
#include "transfer/ZmodemChoice.h"

#include "transfer/FtxStrings.h"

#include <algorithm>

namespace transfer {

namespace {
bool equalNoCase(const std::string &a, const std::string &b)
{
    // Comparing sizes first keeps std::equal from reading past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
           });
}
} // namespace

bool IsCommandLevelProgram(const std::string &program) { return equalNoCase(program, "CSI"); }

bool UseZmodemTransfer(ZmodemCommands &settings, ZmodemProgramsState &state, ZmodemChoiceHost &host)
{
    if (!equalNoCase(settings.ftxCmd, "ZMODEM") || !host.hostAtCommandLevel() || host.zmodemSwitchedOff())
        return false;
    if (state.checkRequested) {
        state.checkRequested = false;
        host.showChecking(true);
        state.programsPresent = true;
        for (const std::string *program : {&settings.ftxCmd, &settings.recCmd, &settings.sendCmd}) {
            const std::string path = "/SYSTEM.CMD32." + *program;
            if (host.hostFileExists(path))
                continue;
            // The first missing program ends the check, so at most one question is asked. Even
            // when ZMODEM is kept, this call returns false.
            state.programsPresent = false;
            if (!host.askKeepZmodem(FtxFormat(txt::kZmodemProgramMissing, {path})))
                settings.ftxCmd = "UDP";
            break;
        }
        host.showChecking(false);
    }
    return state.programsPresent;
}

} // namespace transfer
