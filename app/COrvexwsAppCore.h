// The part of the application object that has no windows: it owns the option words, the
// settings store and model, the command line, the shared instance block, the activity bits and
// the session recovery, and wires them to each other and to the trace object. The Qt
// application object COrvexwsApp derives from it, so every subsystem reaches
// COrvexwsApp::IsOptionOn and the rest through theApp.
#pragma once

#include "app/CActivity.h"
#include "app/CCommandLine.h"
#include "app/CInstanceBlock.h"
#include "app/COptionWords.h"
#include "app/CSettingsModel.h"
#include "app/CSettingsStore.h"
#include "app/ProgramUtils.h"
#include "app/SessionRecovery.h"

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

    CSettingsStore m_settings;
    CInstanceBlock m_instances;
    CCommandLine m_commandLine;
    CSettingsModel m_model;
    CActivity m_activity;
    SessionRecovery m_recovery;
    CVersionChoice m_version;
    // This instance's number from the shared block's counter (1 for the first instance).
    uint32_t m_nwin = 1;
};

} // namespace app
