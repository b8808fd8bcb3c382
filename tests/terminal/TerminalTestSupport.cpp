// The WY99GT table as the build compiled it.
#include "TerminalTestSupport.h"

#include "terminal/EmuTableFile.h"

namespace terminal::test {

EmuTableFile wy99gtTable() { return loadTableFile(ORVEXWS_TABLE_FILE); }

} // namespace terminal::test
