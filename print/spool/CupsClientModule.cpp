// The print system's client module over libcups (liborvexws_cups.so); see CupsClient.h.
#include "print/spool/CupsClient.h"

#include "print/spool/RawPrinter.h"

#include <cups/cups.h>

#include <memory>

namespace print {

struct RawPrinterHandle {
    http_t *http = nullptr;
    std::string printer;
    int jobId = 0;
    void disconnect()
    {
        if (http)
            httpClose(http);
        http = nullptr;
    }
    ~RawPrinterHandle() { disconnect(); }
};

namespace {

// How many of a queue's formats a refusal names.
constexpr int kFormatsNamed = 6;

http_t *connectToServer()
{
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
}

std::string lastCupsError() { return cupsLastErrorString() ? cupsLastErrorString() : "unknown error"; }

// Why the queue will not take documents of the type, from the formats it says it takes; empty
// when it takes them or says nothing.
std::string refusedFormat(http_t *http, cups_dest_t *dest, const char *dataType)
{
    cups_dinfo_t *info = cupsCopyDestInfo(http, dest);
    if (!info)
        return {};
    std::string why;
    ipp_attribute_t *formats = cupsFindDestSupported(http, dest, info, "document-format");
    if (formats && !ippContainsString(formats, dataType)) {
        std::string taken;
        const int count = ippGetCount(formats);
        for (int i = 0; i < count && i < kFormatsNamed; ++i)
            taken += (i ? ", " : "") + std::string(ippGetString(formats, i, nullptr));
        if (count > kFormatsNamed)
            taken += ", ...";
        why = std::string(dataType) == kRawDataType
                  ? "the queue takes no raw jobs, only " + taken +
                        ": print on it with \"Windows only\" in the profile's Connection Preferences"
                  : "the queue takes no " + std::string(dataType) + " documents, only " + taken;
    }
    cupsFreeDestInfo(info);
    return why;
}

// Cancels and purges a job over a fresh connection: the document's connection is in the
// middle of a request body and cannot carry another request.
void cancelJob(const std::string &printer, int jobId)
{
    if (jobId <= 0)
        return;
    http_t *http = connectToServer();
    if (!http)
        return;
    cupsCancelJob2(http, printer.c_str(), jobId, 1);
    httpClose(http);
}

class LibCupsClient final : public CupsClient {
public:
    RawPrinterHandle *open(const std::string &printerName, const std::string &docName, const char *dataType,
                           PrintErrors &errors) override
    {
        auto handle = std::make_unique<RawPrinterHandle>(RawPrinterHandle{nullptr, printerName, 0});
        handle->http = connectToServer();
        cups_dest_t *dest = handle->http ? cupsGetNamedDest(handle->http, printerName.c_str(), nullptr) : nullptr;
        if (!dest) {
            errors.reportLastError(kOpenPrinterAction, printerName,
                                   handle->http ? lastCupsError() : "the print server cannot be reached");
            return nullptr;
        }
        // Said before the job exists, so that a queue that cannot print the data gets none of it.
        const std::string refused = refusedFormat(handle->http, dest, dataType);
        cupsFreeDests(1, dest);
        if (!refused.empty()) {
            errors.reportLastError("StartDocPrinter()", printerName, refused);
            return nullptr;
        }
        handle->jobId = cupsCreateJob(handle->http, printerName.c_str(), docName.c_str(), 0, nullptr);
        if (handle->jobId == 0) {
            errors.reportLastError("StartDocPrinter()", printerName, lastCupsError());
            return nullptr;
        }
        if (cupsStartDocument(handle->http, printerName.c_str(), handle->jobId, docName.c_str(), dataType, 1) !=
            HTTP_STATUS_CONTINUE) {
            errors.reportLastError("StartPagePrinter()", printerName, lastCupsError());
            cancelJob(printerName, handle->jobId);
            return nullptr;
        }
        return handle.release();
    }

    bool write(RawPrinterHandle &printer, std::span<const uint8_t> data, PrintErrors &errors) override
    {
        if (cupsWriteRequestData(printer.http, reinterpret_cast<const char *>(data.data()), data.size()) ==
            HTTP_STATUS_CONTINUE)
            return true;
        errors.reportLastError("WritePrinter()", printer.printer, lastCupsError());
        return false;
    }

    bool finish(RawPrinterHandle &printer, PrintErrors &errors) override
    {
        const bool done = cupsFinishDocument(printer.http, printer.printer.c_str()) == IPP_STATUS_OK;
        if (!done) {
            errors.reportLastError("EndDocPrinter()", printer.printer, lastCupsError());
            cancelJob(printer.printer, printer.jobId);
        }
        return done;
    }

    void cancel(RawPrinterHandle &printer) override
    {
        printer.disconnect(); // drops the unfinished document first
        cancelJob(printer.printer, printer.jobId);
    }

    void release(RawPrinterHandle *printer) override { delete printer; }

    std::vector<std::string> printerNames() override
    {
        // An explicit connection asks the server alone: no browsing of the network for printers
        // the server does not serve, and no user's lpoptions instances.
        http_t *http = connectToServer();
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

    std::string queuePort(const std::string &queue) override
    {
        http_t *http = connectToServer();
        cups_dest_t *dest = http ? cupsGetNamedDest(http, queue.c_str(), nullptr) : nullptr;
        std::string port;
        if (dest) {
            const char *uri = cupsGetOption("device-uri", dest->num_options, dest->options);
            if (!uri)
                uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
            port = uri ? uri : "";
            cupsFreeDests(1, dest);
        }
        if (http)
            httpClose(http);
        return port;
    }
};

} // namespace
} // namespace print

extern "C" __attribute__((visibility("default"))) print::CupsClient *orvexws_cups_client()
{
    static print::LibCupsClient client;
    return &client;
}
