// The print queues the CUPS server knows (the server cupsServer() names, so CUPS_SERVER and
// client.conf apply), local and shared ones alike, as the host's printer list shows them.
#pragma once

#include <string>
#include <vector>

namespace print {

// The queue names in the server's order; none when the server cannot be reached.
std::vector<std::string> CupsPrinterNames();

} // namespace print
