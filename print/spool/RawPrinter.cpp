// Raw documents through the print system's client module; see RawPrinter.h.
#include "print/spool/RawPrinter.h"

#include "print/spool/CupsClient.h"

#include "platform/modules.h"

#include <cstdio>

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

std::string printerHandleText(const void *handle)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", handle);
    return text;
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
    if (errors.tracing())
        errors.trace("\nPrintRawData()");
    if (data.empty() || openedClient().write(*printer, data, errors))
        return true;
    // The client writes a block whole or not at all.
    if (errors.tracing())
        errors.trace("\nWritePrinter Error: written=0, count=" + std::to_string(data.size()) + " -> FALSE");
    AbortRawPrt(printer);
    return false;
}

bool CloseRawPrt(RawPrinter &printer, PrintErrors &errors)
{
    if (!printer)
        return false;
    const bool traced = errors.winPrtDebug() && errors.tracing();
    const std::string handle = printerHandleText(printer.get());
    auto step = [&](const char *number, const std::string &tail = {}) {
        if (traced)
            errors.trace(std::string("\n(") + number + ")CloseRawPrt(hPrinter=" + handle + ")" + tail);
    };
    step("1");
    // Ending the document closes the client's connection too, so the question comes first.
    if (errors.winPrtDebug())
        errors.askYesNo("Ok to ClosePrinter(" + handle + ")");
    step("2");
    const bool done = openedClient().finish(*printer, errors);
    step("3");
    printer.reset();
    step("4");
    step("and 5", std::string("-bRc=") + (done ? "TRUE" : "FALSE"));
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
