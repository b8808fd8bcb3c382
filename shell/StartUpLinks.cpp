// The command line's links at start-up; see StartUpLinks.h.
#include "shell/StartUpLinks.h"

#include "shell/CCommandLine.h"

namespace app {

// Turns command-line options into calls on LinkFeatures and tells the caller whether the automatic
// connection follows. The modem link comes first, and its failure also skips the serial test.
bool ApplyStartUpLinks(const CCommandLine &line, LinkFeatures &features)
{
    // The flag is tested negated: m_bUserDial being false is enough to ask for the modem link,
    // even with both texts empty.
    if (!line.m_bUserDial || !line.m_strCall.empty() || !line.m_strDial.empty()) {
        if (!features.SetModemConnection(line.m_strCall, line.m_strDial, line.m_strPhoneBook))
            return false;
    }
    if (line.m_bSerialTest) {
        features.RunSerialTest();
        return false;
    }
    return true;
}

void PlayStartUpScript(const CCommandLine &line, LinkFeatures &features, bool &played)
{
    if (played || line.m_strScript.empty())
        return;
    // Set before playing, so a connection made while the script runs cannot start it again.
    played = true;
    features.PlayScript(line.m_strScript);
}

} // namespace app
