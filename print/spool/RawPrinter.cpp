// Raw documents through the print system's client module; see RawPrinter.h.
#include "print/spool/RawPrinter.h"

#include "print/spool/CupsClient.h"

#include "platform/modules.h"

namespace print {

CupsClient *OpenCupsClient(std::string &error)
{
    return platform::ModuleObject<CupsClient>(kCupsClientModule, kCupsClientEntry,
                                              "the print system's client cannot be loaded: ", error);
}

namespace {

// A printer is only ever made by the client, so it is there whenever one is open.
CupsClient &openedClient()
{
    std::string error;
    return *OpenCupsClient(error);
}

} // namespace

void RawPrinterClose::operator()(RawPrinterHandle *handle) const { openedClient().release(handle); }

bool OpenRawPrt(const std::string &printerName, const std::string &docName, RawPrinter &printer,
                PrintErrors &errors, const char *dataType)
{
    printer.reset();
    std::string error;
    CupsClient *cups = OpenCupsClient(error);
    if (!cups) {
        errors.reportLastError(kOpenPrinterAction, printerName, error);
        return false;
    }
    printer.reset(cups->open(printerName, docName, dataType, errors));
    return bool(printer);
}

bool PrintRawData(RawPrinter &printer, std::span<const uint8_t> data, PrintErrors &errors)
{
    if (!printer)
        return false;
    if (data.empty() || openedClient().write(*printer, data, errors))
        return true;
    AbortRawPrt(printer);
    return false;
}

bool CloseRawPrt(RawPrinter &printer, PrintErrors &errors)
{
    if (!printer)
        return false;
    const bool done = openedClient().finish(*printer, errors);
    printer.reset();
    return done;
}

void AbortRawPrt(RawPrinter &printer)
{
    if (!printer)
        return;
    openedClient().cancel(*printer);
    printer.reset();
}

} // namespace print
