// Raw documents through libcups; see RawPrinter.h.
#include "print/spool/RawPrinter.h"

#include <cups/cups.h>

namespace print {

struct RawPrinterHandle {
    http_t *http = nullptr;
    std::string printer;
    int jobId = 0;
    ~RawPrinterHandle()
    {
        if (http)
            httpClose(http);
    }
};

void RawPrinterClose::operator()(RawPrinterHandle *handle) const { delete handle; }

// How many of a queue's formats a refusal names.
static constexpr int kFormatsNamed = 6;

static http_t *ConnectToServer()
{
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
}

static std::string LastCupsError() { return cupsLastErrorString() ? cupsLastErrorString() : "unknown error"; }

// Why the queue will not take documents of the type, from the formats it says it takes; empty
// when it takes them or says nothing.
static std::string RefusedFormat(http_t *http, cups_dest_t *dest, const char *dataType)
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
static void CancelJob(const std::string &printer, int jobId)
{
    if (jobId <= 0)
        return;
    http_t *http = ConnectToServer();
    if (!http)
        return;
    cupsCancelJob2(http, printer.c_str(), jobId, 1);
    httpClose(http);
}

bool OpenRawPrt(const std::string &printerName, const std::string &docName, RawPrinter &printer,
                PrintErrors &errors, const char *dataType)
{
    printer.reset();
    auto handle = RawPrinter(new RawPrinterHandle{nullptr, printerName, 0});
    handle->http = ConnectToServer();
    cups_dest_t *dest = handle->http ? cupsGetNamedDest(handle->http, printerName.c_str(), nullptr) : nullptr;
    if (!dest) {
        errors.reportLastError("OpenPrinter()", printerName,
                               handle->http ? LastCupsError() : "the print server cannot be reached");
        return false;
    }
    // Said before the job exists, so that a queue that cannot print the data gets none of it.
    const std::string refused = RefusedFormat(handle->http, dest, dataType);
    cupsFreeDests(1, dest);
    if (!refused.empty()) {
        errors.reportLastError("StartDocPrinter()", printerName, refused);
        return false;
    }

    handle->jobId = cupsCreateJob(handle->http, printerName.c_str(), docName.c_str(), 0, nullptr);
    if (handle->jobId == 0) {
        errors.reportLastError("StartDocPrinter()", printerName, LastCupsError());
        return false;
    }
    if (cupsStartDocument(handle->http, printerName.c_str(), handle->jobId, docName.c_str(), dataType, 1) !=
        HTTP_STATUS_CONTINUE) {
        errors.reportLastError("StartPagePrinter()", printerName, LastCupsError());
        CancelJob(printerName, handle->jobId);
        return false;
    }
    printer = std::move(handle);
    return true;
}

bool PrintRawData(RawPrinter &printer, std::span<const uint8_t> data, PrintErrors &errors)
{
    if (!printer)
        return false;
    if (data.empty())
        return true;
    if (cupsWriteRequestData(printer->http, reinterpret_cast<const char *>(data.data()), data.size()) ==
        HTTP_STATUS_CONTINUE)
        return true;
    errors.reportLastError("WritePrinter()", printer->printer, LastCupsError());
    AbortRawPrt(printer);
    return false;
}

bool CloseRawPrt(RawPrinter &printer, PrintErrors &errors)
{
    if (!printer)
        return false;
    const bool done = cupsFinishDocument(printer->http, printer->printer.c_str()) == IPP_STATUS_OK;
    if (!done) {
        errors.reportLastError("EndDocPrinter()", printer->printer, LastCupsError());
        CancelJob(printer->printer, printer->jobId);
    }
    printer.reset();
    return done;
}

void AbortRawPrt(RawPrinter &printer)
{
    if (!printer)
        return;
    const std::string name = printer->printer;
    const int jobId = printer->jobId;
    printer.reset(); // drops the unfinished document first
    CancelJob(name, jobId);
}

} // namespace print
