// The web update's HTTPS transfers, asynchronous on the main thread: the update lists into
// memory, the product files into a file with their signed size and SHA-256, and the posts.
// Only https addresses are fetched, with the server's certificate and host name checked.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QNetworkReply;
class QUrl;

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

// The network side of one web-update object: the access manager and the one TLS set-up every
// request takes.
class WebSession {
public:
    // caFile: PEM certificates to trust in place of the system's; empty: the system's.
    explicit WebSession(const std::string &caFile);

    // Every request of the web update is made here.
    QNetworkRequest MakeRequest(const QUrl &url) const;
    QNetworkAccessManager &manager() { return m_manager; }
    // Why no request can be made (an unreadable CA file); empty when requests can go.
    const std::string &setupError() const { return m_setupError; }
    // A failed request may leave a connection that the next one would reuse: drop them all.
    void ForgetConnections() { m_manager.clearConnectionCache(); }

private:
    QNetworkAccessManager m_manager;
    QSslConfiguration m_tls;
    std::string m_setupError;
};

// One request. Done runs once, from the event loop, after which the transfer may be deleted
// (also from inside Done). Deleting a running transfer aborts it without calling Done.
class WebTransfer {
public:
    using Done = std::function<void(const TransferResult &)>;
    using Progress = std::function<void(uint64_t done, uint64_t total)>;

    // GET into memory, at most maxBytes; the body is body() once Done reports success.
    static std::unique_ptr<WebTransfer> GetToMemory(WebSession &session, const std::string &url, uint64_t maxBytes,
                                                    Done done);
    // GET into file (created 0600): only a 200 answer of exactly size bytes whose SHA-256 is
    // sha256 (lower-case hex) counts; otherwise the file is removed. With resume, a shorter
    // file there is continued: the server's 206 from its end counts too, a 200 starts over.
    static std::unique_ptr<WebTransfer> GetToFile(WebSession &session, const std::string &url,
                                                  const std::string &file, uint64_t size, const std::string &sha256,
                                                  bool resume, Progress progress, Done done);
    // POST of a form-encoded body; delivered when the server answers 2xx.
    static std::unique_ptr<WebTransfer> PostForm(WebSession &session, const std::string &url,
                                                 const std::string &body, Done done);
    ~WebTransfer();
    WebTransfer(const WebTransfer &) = delete;
    WebTransfer &operator=(const WebTransfer &) = delete;

    // Ends the transfer with kTransferCanceled (Done follows from the event loop).
    void Cancel();
    const QByteArray &body() const { return m_body; }
    uint64_t received() const { return m_received; }
    bool finished() const { return m_finished; }

private:
    WebTransfer(WebSession &session, std::string url, Done done);
    bool start(QNetworkReply *reply);
    void fail(int code, std::string message);
    void onReadyRead();
    void onFinished();
    void finish(TransferResult result);
    bool statusAccepted();
    bool continueFile();
    void restartFile();
    void removeFile();

    WebSession &m_session;
    std::string m_url;
    Done m_done;
    Progress m_progress;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    // The file side of a product download.
    std::string m_file;
    std::string m_sha256;
    int m_fd = -1;
    std::unique_ptr<QCryptographicHash> m_hash;
    uint64_t m_limit = 0;
    uint64_t m_resumeFrom = 0;
    bool m_statusSeen = false;
    uint64_t m_received = 0;
    bool m_toFile = false;
    bool m_isPost = false;
    // Set by the first fault seen (cancel, status, size); the answer's end reports it.
    std::optional<TransferResult> m_fault;
    bool m_finished = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace support::web
