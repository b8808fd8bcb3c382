// The print queues the CUPS server knows (the server cupsServer() names, so CUPS_SERVER and
// client.conf apply), local and shared ones alike, as the host's printer list shows them.
#pragma once

#include <string>
#include <vector>

namespace print {

// The queue names in the server's order; none when the server cannot be reached.
std::vector<std::string> CupsPrinterNames();

// The queue's output port, as a Windows printer names its port: where the queue sends its jobs
// (its device URI); a queue the server does not describe is its own port, "cups:<queue>".
// Never empty for a named queue, and never the queue's location, which is only a note.
std::string CupsQueuePort(const std::string &queue);

} // namespace print
