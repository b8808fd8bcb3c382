// Where the program finds its emulation table: the installed data folder.
#pragma once

#include <filesystem>

namespace terminal {

std::filesystem::path defaultTablePath();

} // namespace terminal
