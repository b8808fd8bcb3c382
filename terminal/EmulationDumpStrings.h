// The headings of the emulation tables' readable dump (the program's strings 5000-5006).
#pragma once

namespace terminal {

// Adds them to the program's texts; safe to call more than once.
void RegisterEmulationDumpStrings();

} // namespace terminal
