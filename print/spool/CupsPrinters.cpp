// The server's queues through the print system's client module; see CupsPrinters.h.
#include "print/spool/CupsPrinters.h"

#include "print/spool/CupsClient.h"

namespace print {

std::vector<std::string> CupsPrinterNames()
{
    std::string error;
    CupsClient *cups = OpenCupsClient(error);
    return cups ? cups->printerNames() : std::vector<std::string>{};
}

std::string CupsQueuePort(const std::string &queue)
{
    if (queue.empty())
        return {};
    std::string error;
    CupsClient *cups = OpenCupsClient(error);
    std::string port = cups ? cups->queuePort(queue) : std::string();
    return port.empty() ? "cups:" + queue : port;
}

} // namespace print
