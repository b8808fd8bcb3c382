// The command lines typed to the host's transfer program ("ZMODEM SEND ..." and
// "ZMODEM REC ...") for a user-started transfer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace transfer {

// A name typed into the host's command line may hold no control byte, DEL or '"': a CR or LF
// there would start a second command, and a quote would end the name early.
bool IsCommandLineName(std::string_view name);
// The text shown for a name that cannot go into a command line.
std::string CommandLineNameRefusedText(std::string_view name);

// Each name in double quotes and followed by a blank (names may hold blanks). A name holding
// "/" or ":" stays as it is; any other is put into hostFolder, whose drive part (":" and what
// follows) moves behind the name: NAME in /USR/DATA:B becomes "/USR/DATA/NAME:B". None when a
// name or the folder is not a command-line name (refused names the first such one).
std::optional<std::string> quoteHostNames(const std::vector<std::string> &names, std::string_view hostFolder,
                                          std::string *refused = nullptr);

// The PC receives: "<cmd> SEND <names> (<SKIP|REPLACE> <|DOS|WINDOWS>\r".
std::string receiveCommand(std::string_view hostCommand, std::string_view quotedNames, bool replace,
                           int conversion);
// The PC sends: "<cmd> REC <target>(<SKIP|REPLACE> <|DOS|WINDOWS>\r"; the caller checks the
// target with IsCommandLineName.
std::string sendCommand(std::string_view hostCommand, std::string_view target, bool replace, int conversion);

} // namespace transfer
