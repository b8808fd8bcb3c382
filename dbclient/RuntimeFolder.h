// The library's private folder for its trace file and temporary files: $XDG_RUNTIME_DIR/orvexws,
// else a folder of this process made with mkdtemp. The library links nothing of the program, so
// it keeps this small copy of the rule.
#pragma once

#include <string>

namespace qdb {

// Empty when no private folder can be had.
std::string runtimeFolder();

} // namespace qdb
