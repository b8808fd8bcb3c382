// Which string tables the program's registry holds, for the check that every table of the
// program is added at start.
#pragma once

#include "platform/resources.h"

#include <string>
#include <vector>

namespace platform::resources {

// The owners of the tables added to the module, in the order they were added.
std::vector<std::string> tableOwners(Module module);

} // namespace platform::resources
