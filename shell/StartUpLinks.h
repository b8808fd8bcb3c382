// What the command line asks of the links at start-up and after the first connection: a modem
// call ("/USERDIAL", "/CALL=", "/DIAL=", "/PHONEBOOK="), the serial line test ("/SERIAL_TEST")
// and a script played once connected ("/SCRIPT="). The features themselves belong to the
// serial, modem and script parts of the program; until a part is there its stand-in says so.
#pragma once

#include <string>

namespace app {

class CCommandLine;

class LinkFeatures {
public:
    virtual ~LinkFeatures() = default;
    // The profile switched to a modem link calling this entry or number; false when no such
    // link can be made.
    virtual bool SetModemConnection(const std::string &call, const std::string &dial, const std::string &phoneBook) = 0;
    virtual void RunSerialTest() = 0;
    virtual void PlayScript(const std::string &script) = 0;
};

// The start-up's modem and serial-test steps. True when the profile's automatic connection is
// to run next: not during the serial test, nor when the modem link asked for cannot be made.
bool ApplyStartUpLinks(const CCommandLine &line, LinkFeatures &features);

// After a session connected: the command line's script, played with the first connection of
// the run only. played remembers that.
void PlayStartUpScript(const CCommandLine &line, LinkFeatures &features, bool &played);

} // namespace app
