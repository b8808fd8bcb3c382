// Starting further processes of the program (and other programs) from an argument vector:
// posix_spawn, never a shell, so no argument can change what is run.
#pragma once

#include <string>
#include <vector>

namespace app {

// argv[0] is the program file (a bare name is looked up in PATH). The child's process id, or -1 with the reason in error.
int LaunchArgv(const std::vector<std::string> &argv, std::string *error = nullptr);

// The user's editor on the file: $VISUAL, else $EDITOR (a program and its words, split at
// blanks; no shell reads them), else the desktop's opener.
std::vector<std::string> EditorCommand(const std::string &file);

std::string ProgramFile();

} // namespace app
