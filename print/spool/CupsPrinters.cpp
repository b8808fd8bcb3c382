// The server's queues through CUPS-Get-Printers; see CupsPrinters.h.
#include "print/spool/CupsPrinters.h"

#include <cups/cups.h>

namespace print {

std::vector<std::string> CupsPrinterNames()
{
    // An explicit connection asks the server alone: no browsing of the network for printers
    // the server does not serve, and no user's lpoptions instances.
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!http)
        return {};
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance)
            names.emplace_back(dests[i].name);
    cupsFreeDests(count, dests);
    httpClose(http);
    return names;
}

} // namespace print
