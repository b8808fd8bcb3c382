// The command line of the program: profile paths (each to run in a process of its own), a
// temporary session file, and the switches for tracing, the socket library, tests, automatic
// exit and modem dialing; and the choice, at start-up, between running on, handing the
// profiles to new processes, and passing the profile to the instance that has it open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class COptionWords;
class CSettingsStore;
class CInstanceBlock;

class CCommandLine {
public:
    static constexpr uint32_t WM_OPENPROFILE = 0x400 + 2569;

    // Starts another process of the program; false when it could not be started.
    using Launch = std::function<bool(const std::vector<std::string> &argv)>;
    // Posts a message to another instance's main window.
    using Post = std::function<bool(uint32_t window, uint32_t message, uintptr_t wParam, intptr_t lParam)>;
    // The number of orphaned temporary session files, counted without asking.
    using CountOldSessions = std::function<unsigned()>;

    CCommandLine(CSettingsStore &settings, COptionWords &options, CInstanceBlock *instances);

    // A temporary session file: its file name contains "QHP" and has "TMP" after its first dot.
    static bool IsTempSessionFile(std::string_view path);

    bool SetFileArgument(const std::vector<std::string> &args);
    void ParseCommandLine(const std::vector<std::string> &args);
    void ProcessOption(std::string_view token);
    bool DecideInstances();
    bool IsAutoExit() const { return m_bAutoExit; }

    // Services, each with a working default.
    Launch m_launch;
    Post m_post;
    CountOldSessions m_countOldSessions;
    std::string m_programFile;

    std::vector<std::string> m_pProfiles;
    std::vector<std::string> m_pOptions;
    bool m_bSeveralProfiles = false;
    uint16_t m_wSessions = 1;
    std::string m_strWinWorkDirArg;
    std::string m_strHostWorkDirArg;
    bool m_bDebug = false;
    uint32_t m_dwCmdTraceChannels = 0;
    uint32_t m_dwCmdForcedOptions = 0;
    uint32_t m_dwCmdWinsock = 0;
    bool m_dwCmdWinsockSet = false;
    bool m_bSerialTest = false;
    unsigned dwAutoTimer = 0;
    std::string m_strScript;
    bool m_bAutoExit = false;
    bool m_bUserDial = true;
    bool m_bSetReconnectOff = false;
    std::string m_strCall;
    std::string m_strDial;
    std::string m_strPhoneBook;
    bool m_bEncrFileArg = false;
    std::string m_strEncrFile;
    // The profile list joined with single blanks, after parsing.
    std::string m_lpCmdLine;
    bool m_bTempFileArg = false;
    unsigned m_nOldSessions = 0;

private:
    std::string profilePath(std::string_view token) const;
    void fileArgument(std::string_view token, bool first);
    void encryptionFile(const std::string &value);

    CSettingsStore &m_settings;
    COptionWords &m_options;
    CInstanceBlock *m_instances;
};

} // namespace app
