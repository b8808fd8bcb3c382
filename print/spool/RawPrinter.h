// Raw printer access: a byte stream sent unchanged to a print queue as one raw document,
// through libcups (the server cupsServer() names, so CUPS_SERVER and client.conf apply).
// A job is created, a raw document started on it, written in blocks, then finished, or
// cancelled and purged so that nothing of it stays in the queue.
#pragma once

#include "print/spool/PrintShell.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace print {

struct RawPrinterHandle;
struct RawPrinterClose {
    void operator()(RawPrinterHandle *handle) const;
};
// An open raw document; resetting it drops the connection without finishing the document.
using RawPrinter = std::unique_ptr<RawPrinterHandle, RawPrinterClose>;

// The raw document's format: CUPS passes it to the device untouched.
inline constexpr const char *kRawDataType = "application/vnd.cups-raw";

// The rendered documents of the Windows printer renderer.
inline constexpr const char *kPdfDataType = "application/pdf";

// The step whose failure says that the queue cannot be had (none chosen, gone, unreachable).
inline constexpr const char *kOpenPrinterAction = "OpenPrinter()";

// Creates the job named `docName` on the queue and starts its document, raw by default.
bool OpenRawPrt(const std::string &printerName, const std::string &docName, RawPrinter &printer,
                PrintErrors &errors, const char *dataType = kRawDataType);
// Writes one block; a failed write cancels the job and closes the printer.
bool PrintRawData(RawPrinter &printer, std::span<const uint8_t> data, PrintErrors &errors);
// Finishes the document and closes the printer; false for no printer or a refused document.
bool CloseRawPrt(RawPrinter &printer, PrintErrors &errors);
// Cancels the job, purging it from the queue, and closes the printer.
void AbortRawPrt(RawPrinter &printer);

// CUPS queues have no driver versions: every one answers 3, whose raw documents need no
// pass-through type of their own.
inline constexpr int kDriverVersion = 3;

} // namespace print
