// What raw printing and the list of queues ask of libcups. libcups brings GnuTLS, Avahi, p11-kit
// and more, so it lives in a module (liborvexws_cups.so, beside the program's libraries) opened
// when a document is first sent or the queues are first listed, not at the program's start.
#pragma once

#include "print/spool/PrintShell.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace print {

struct RawPrinterHandle;

class CupsClient {
public:
    virtual ~CupsClient() = default;
    // Creates the job and starts its document; null with the error reported.
    virtual RawPrinterHandle *open(const std::string &printerName, const std::string &docName, const char *dataType,
                                   PrintErrors &errors) = 0;
    // One block; false with the error reported.
    virtual bool write(RawPrinterHandle &printer, std::span<const uint8_t> data, PrintErrors &errors) = 0;
    // Finishes the document, cancelling the job when it is refused (the error reported).
    virtual bool finish(RawPrinterHandle &printer, PrintErrors &errors) = 0;
    // Drops the connection, then cancels and purges the job.
    virtual void cancel(RawPrinterHandle &printer) = 0;
    virtual void release(RawPrinterHandle *printer) = 0;
    // The queue names in the server's order; none when the server cannot be reached.
    virtual std::vector<std::string> printerNames() = 0;
    // Where the queue sends its jobs (its device URI, or the URI of the server that holds a
    // remote queue); empty when the server does not know the queue or cannot be reached.
    virtual std::string queuePort(const std::string &queue) = 0;
};

// The module's file and its one entry, which gives the run's one client.
inline constexpr const char *kCupsClientModule = "liborvexws_cups.so";
inline constexpr const char *kCupsClientEntry = "orvexws_cups_client";

// The client, the module opened at the first call; null with `error` saying why it cannot be.
CupsClient *OpenCupsClient(std::string &error);

} // namespace print
