// The command lines typed to the host's transfer program ("ZMODEM SEND ..." and
// "ZMODEM REC ...") for a user-started transfer.
#pragma once

#include <string>
#include <string_view>

namespace transfer {

// Each blank-separated name in double quotes and followed by a blank. A name holding "/" or
// ":" stays as it is; any other is put into hostFolder, whose drive part (":" and what follows)
// moves behind the name: NAME in /USR/DATA:B becomes "/USR/DATA/NAME:B".
std::string quoteHostNames(std::string_view names, std::string_view hostFolder);

// The PC receives: "<cmd> SEND <names> (<SKIP|REPLACE> <|DOS|WINDOWS>\r".
std::string receiveCommand(std::string_view hostCommand, std::string_view quotedNames, bool replace,
                           int conversion);
// The PC sends: "<cmd> REC <target>(<SKIP|REPLACE> <|DOS|WINDOWS>\r".
std::string sendCommand(std::string_view hostCommand, std::string_view target, bool replace, int conversion);

} // namespace transfer
