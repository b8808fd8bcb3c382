// The default table lies in the data folder under its fixed name.
#include "terminal/TablePath.h"

#include "platform/paths.h"
#include "terminal/EmuTableFile.h"

namespace terminal {

std::filesystem::path defaultTablePath() { return platform::paths::dataDir() / kDefaultTableName; }

} // namespace terminal
