// Wiring of the windowless application core; see COrvexwsAppCore.h.
#include "shell/COrvexwsAppCore.h"

#include "shell/CDebug.h"
#include "shell/ShellStrings.h"

#include "platform/paths.h"
#include "support/KbdLayout.h"
#include "support/RegStore.h"

#include <unistd.h>

namespace app {

COrvexwsAppCore::COrvexwsAppCore()
    : m_commandLine(m_settings, *this, &m_instances), m_model(m_settings, *this, &m_commandLine, &theDebug),
      m_activity(&m_settings)
{
    RegisterShellStrings();
    theDebug.Attach(this);
    m_model.hooks.allowQcomByDefault = [] { return AllowQcomByDefault(); };
    m_activity.genOptions = &m_dwGenOptions;
    m_activity.instances = &m_instances;
    m_instances.setInstanceTable(&m_instanceTable);
    m_commandLine.m_countOldSessions = [this] {
        return m_recovery.FindOrphanedSessions(m_commandLine.m_programFile, false, &m_model.m_strOldSessionsLog);
    };
    const int32_t number = m_instances.NextInstanceCounter(true);
    m_nwin = number > 0 ? uint32_t(number) : 1;
    theDebug.m_nwin = m_nwin;
}

COrvexwsAppCore::~COrvexwsAppCore()
{
    FreeInstanceSlot();
    theDebug.Attach(nullptr);
}

void COrvexwsAppCore::FreeInstanceSlot()
{
    if (m_indexOfInstance >= 0)
        m_instanceTable.ResetIndexOfInstance(m_indexOfInstance);
    m_indexOfInstance = -1;
}

bool COrvexwsAppCore::StartUpSettings(const std::vector<std::string> &args)
{
    StartUpTrace &trace = m_startTrace;
    trace.Step("\nStep 8(not OLDSESSIONS)");
    // The process id is unique among the running instances; the slot's lock dies with it.
    if (m_indexOfInstance < 0)
        m_indexOfInstance = m_instanceTable.InstanceToIndex(uint32_t(::getpid()));
    trace.Step("\nStep 8-B(OLDSESSIONS->NOT_OLD):m_indexOfInstance=%u", unsigned(m_indexOfInstance));
    trace.Step("\nStep 8-C(OLDSESSIONS->NOT_OLD):m_indexOfInstance=%u", unsigned(m_indexOfInstance));
    trace.Step("\nStep 8-D(OLDSESSIONS->NOT_OLD):bRc=%s", "TRUE");
    try {
        const std::string folder = platform::paths::programDir().string();
        m_settings.WriteMachineFrameInfo("Path", folder);
        trace.Step("\nStep 7: szAppPath='%s'", folder.c_str());
    } catch (const std::exception &) {
        // The program folder is a hint for other programs; start-up goes on without it.
    }
    trace.Step("\nStep 9");
    m_settings.LocateSettings();
    trace.Step("\nStep 10");
    std::string line;
    for (const std::string &a : args)
        line += (line.empty() ? "" : " ") + a;
    theDebug.m_strCmdLine = line;
    m_commandLine.SetFileArgument(args);
    trace.Step("\nStep 11");
    m_commandLine.ParseCommandLine(args);
    trace.Step("\nStep 12");
    if (m_commandLine.m_nOldSessions == 0 && !m_commandLine.DecideInstances()) {
        trace.Step("\nStep 12 failed:  <<<<<<<<<<<<<<<<<<<<");
        return false;
    }
    trace.Step("\nStep 13");
    m_settings.InOneTransaction([this] { m_model.LoadAllSettings(); });
    trace.Step("\nStep 14");
    trace.Flush();
    // The older key layout keeps the machine-wide keys where they were.
    SetRegChangeUserByCurrentUser(!IsOptionOn(opt::kOldRegistryKey));
    m_recovery.policy = {m_model.m_byReconnect, IsExtOptionOn(ext::kReconnectionDisabled),
                         theDebug.m_bUdpDbg != 0};
    trace.Step("\nStep 15");
    // Sessions left by instances that ended abnormally: when they are resumed, each in a
    // process of its own, this one is not needed.
    if (m_commandLine.m_nOldSessions != 0) {
        std::string log;
        const unsigned resumed = m_recovery.FindOrphanedSessions(m_commandLine.m_programFile, true, &log);
        CDebug::TrzPrintf(theDebug, "%s", log.c_str());
        if (resumed != 0) {
            trace.Step("\nStep 15 failed: <<<<<<<<<<<<<<<<<<<");
            theDebug.CloseFiles(false);
            return false;
        }
    }
    return true;
}

} // namespace app
