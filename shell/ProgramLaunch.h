// Starting further processes of the program (and other programs) from an argument vector:
// posix_spawn, never a shell, so no argument can change what is run.
#pragma once

#include <string>
#include <vector>

namespace app {

// argv[0] is the program file. The child's process id, or -1 with the reason in error.
int LaunchArgv(const std::vector<std::string> &argv, std::string *error = nullptr);

// The running program's file.
std::string ProgramFile();

} // namespace app
