// The part of the application object that has no windows: it owns the option words, the
// settings store and model, the command line, the shared instance block, the activity bits and
// the session recovery, and wires them to each other and to the trace object. The Qt
// application object COrvexwsApp derives from it, so every subsystem reaches
// COrvexwsApp::IsOptionOn and the rest through theApp.
#pragma once

#include "shell/CActivity.h"
#include "shell/CDebug.h"
#include "shell/CCommandLine.h"
#include "shell/CInstanceBlock.h"
#include "shell/COptionWords.h"
#include "shell/CSettingsModel.h"
#include "shell/CSettingsStore.h"
#include "shell/ProgramUtils.h"
#include "shell/SessionRecovery.h"
#include "shell/StartUpTrace.h"

#include "support/CMapInstance.h"

#include <string>
#include <vector>

namespace app {

class COrvexwsAppCore : public COptionWords {
public:
    COrvexwsAppCore();
    virtual ~COrvexwsAppCore();
    COrvexwsAppCore(const COrvexwsAppCore &) = delete;
    COrvexwsAppCore &operator=(const COrvexwsAppCore &) = delete;

    // Start-up steps 9 to 13 without windows: the settings located, the file argument
    // examined, the command line parsed, the choice between instances (false: this process is
    // not needed), all settings loaded.
    bool StartUpSettings(const std::vector<std::string> &args);

    bool IsAutoExit() const { return m_commandLine.IsAutoExit(); }

    // A debug switch on the command line ("/DEBUG" and the trace switches) or the diagnostic
    // bit of the debug level: the program runs with its diagnostics.
    bool IsDiagnosticMode() const { return app::IsDiagnosticMode(m_commandLine.m_bDebug, m_model.m_wDebug); }
    // True when no instance above this one holds a slot of the instance table.
    bool IsHigherInstance() { return m_instanceTable.IsHigherInstance(m_indexOfInstance); }
    // The number by which the host knows this instance's sessions: its slot of the instance
    // table (the instance number while it has none).
    int16_t HostInstanceNumber() const
    {
        return int16_t(m_indexOfInstance >= 0 ? m_indexOfInstance : int(m_nwin));
    }
    // Frees this instance's slot of the instance table (at exit).
    void FreeInstanceSlot();

    CSettingsStore m_settings;
    CInstanceBlock m_instances;
    // "InstancesShrMem": the slot of every running instance.
    CMapInstance m_instanceTable{"InstancesShrMem", 2048};
    int m_indexOfInstance = -1;
    CCommandLine m_commandLine;
    CSettingsModel m_model;
    CActivity m_activity;
    SessionRecovery m_recovery;
    CVersionChoice m_version;
    StartUpTrace m_startTrace{theDebug};
    // This instance's number from the shared block's counter (1 for the first instance).
    uint32_t m_nwin = 1;
};

} // namespace app
