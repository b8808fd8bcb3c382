// The web update's HTTPS transfers, asynchronous on the main thread: the update lists into
// memory, the product files into a file with their signed size and SHA-256, and the posts.
// Only https addresses are fetched, with the server's certificate and host name checked.
// They run over Qt Network in the web update's module (UpdateModule.h), opened with the first
// session, so the program maps neither Qt Network nor its TLS back end before.
#pragma once

#include "support/QscInetExport.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace support::web {

// Result codes of a transfer. File errors have a code of their own, so they never read as
// one of the transfer's (the errno is in the message).
enum TransferCode : int {
    kTransferOk = 0,
    kTransferCanceled = -1,
    kNotHttps = 1,
    kNetworkError = 2,
    kShortBody = 3,
    kHttpStatus = 4,
    kWrongSize = 5,
    kWrongHash = 6,
    kBadSignature = 7,
    kFileError = 8,
};

struct TransferResult {
    int code = kTransferOk;
    std::string message;
    uint64_t received = 0;
    int httpStatus = 0;
};

// One request. Done runs once, from the event loop, after which the transfer may be deleted
// (also from inside Done). Deleting a running transfer aborts it without calling Done. A
// transfer goes before the session that made it.
class WebTransfer {
public:
    using Done = std::function<void(const TransferResult &)>;
    using Progress = std::function<void(uint64_t done, uint64_t total)>;

    virtual ~WebTransfer() = default;
    WebTransfer(const WebTransfer &) = delete;
    WebTransfer &operator=(const WebTransfer &) = delete;

    // Ends the transfer with kTransferCanceled (Done follows from the event loop).
    virtual void Cancel() = 0;
    virtual const QByteArray &body() const = 0;
    virtual uint64_t received() const = 0;
    virtual bool finished() const = 0;

protected:
    WebTransfer() = default;
};

// The network side of one web-update object: the access manager and the one TLS set-up every
// request takes.
class WebSession {
public:
    virtual ~WebSession() = default;
    WebSession(const WebSession &) = delete;
    WebSession &operator=(const WebSession &) = delete;

    // Why no request can be made (an unreadable CA file); empty when requests can go.
    virtual const std::string &setupError() const = 0;
    // A failed request may leave a connection that the next one would reuse: drop them all.
    virtual void ForgetConnections() = 0;

    // GET into memory, at most maxBytes; the body is body() once Done reports success.
    virtual std::unique_ptr<WebTransfer> GetToMemory(const std::string &url, uint64_t maxBytes,
                                                     WebTransfer::Done done) = 0;
    // GET into file (created 0600): only a 200 answer of exactly size bytes whose SHA-256 is
    // sha256 (lower-case hex) counts; otherwise the file is removed. With resume, a shorter
    // file there is continued: the server's 206 from its end counts too, a 200 starts over.
    virtual std::unique_ptr<WebTransfer> GetToFile(const std::string &url, const std::string &file, uint64_t size,
                                                   const std::string &sha256, bool resume,
                                                   WebTransfer::Progress progress, WebTransfer::Done done) = 0;
    // POST of a form-encoded body; delivered when the server answers 2xx.
    virtual std::unique_ptr<WebTransfer> PostForm(const std::string &url, const std::string &body,
                                                  WebTransfer::Done done) = 0;

protected:
    WebSession() = default;
};

// A session of the module; caFile: PEM certificates to trust in place of the system's, empty:
// the system's. Without the module, an UnopenedWebSession with the module's reason.
std::unique_ptr<WebSession> OpenWebSession(const std::string &caFile);

// The session of a web update whose module cannot be opened: its setup error is why, and each
// of its transfers ends from the event loop with kNetworkError and why, as those of a session
// with a setup error do.
QSC_INET_API std::unique_ptr<WebSession> UnopenedWebSession(std::string why);

} // namespace support::web
