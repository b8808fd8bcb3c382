// A document printed by the system's own print command: handed to CUPS as it stands
// ("lp -d PRINTER -- FILE", an argument vector, never a shell or a program the host names).
#pragma once

#include <filesystem>
#include <string>

namespace print::winprt {

// True when the queue took the document; otherwise why not.
bool PrintDocumentOnPrinter(const std::string &printer, const std::filesystem::path &file, std::string &error);

} // namespace print::winprt
