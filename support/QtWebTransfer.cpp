// The web update's HTTPS transfers over Qt Network, in the web update's module
// (liborvexws_update.so); see WebTransfer.h.
#include "support/WebTransfer.h"

#include "support/StrPrintf.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace support::web {
namespace {

class QtWebSession final : public WebSession {
public:
    explicit QtWebSession(const std::string &caFile);

    // Every request of the web update is made here.
    QNetworkRequest MakeRequest(const QUrl &url) const;
    QNetworkAccessManager &manager() { return m_manager; }
    const std::string &setupError() const override { return m_setupError; }
    void ForgetConnections() override { m_manager.clearConnectionCache(); }

    std::unique_ptr<WebTransfer> GetToMemory(const std::string &url, uint64_t maxBytes,
                                             WebTransfer::Done done) override;
    std::unique_ptr<WebTransfer> GetToFile(const std::string &url, const std::string &file, uint64_t size,
                                           const std::string &sha256, bool resume, WebTransfer::Progress progress,
                                           WebTransfer::Done done) override;
    std::unique_ptr<WebTransfer> PostForm(const std::string &url, const std::string &body,
                                          WebTransfer::Done done) override;

private:
    QNetworkAccessManager m_manager;
    QSslConfiguration m_tls;
    std::string m_setupError;
};

class QtWebTransfer final : public WebTransfer {
public:
    ~QtWebTransfer() override;

    void Cancel() override;
    const QByteArray &body() const override { return m_body; }
    uint64_t received() const override { return m_received; }
    bool finished() const override { return m_finished; }

private:
    // The session's factories set a transfer up.
    friend class QtWebSession;
    QtWebTransfer(QtWebSession &session, std::string url, Done done);
    bool start(QNetworkReply *reply);
    void fail(int code, std::string message);
    void onReadyRead();
    void onFinished();
    void finish(TransferResult result);
    bool statusAccepted();
    bool continueFile();
    void restartFile();
    void removeFile();

    QtWebSession &m_session;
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

std::string withCounts(std::string message, uint64_t received, uint64_t total)
{
    return message + StrPrintf("-(DLoaded:%llu, Total:%llu)", (unsigned long long)received, (unsigned long long)total);
}

bool isHttps(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QtWebSession::QtWebSession(const std::string &caFile)
    : m_tls(QSslConfiguration::defaultConfiguration())
{
    m_tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_tls.setProtocol(QSsl::TlsV1_2OrLater);
    if (!caFile.empty()) {
        const QList<QSslCertificate> cas = QSslCertificate::fromPath(QString::fromStdString(caFile), QSsl::Pem);
        if (cas.isEmpty())
            m_setupError = "no certificate could be read from the CA file '" + caFile + "'";
        m_tls.setCaCertificates(cas);
    }
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QNetworkRequest QtWebSession::MakeRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setSslConfiguration(m_tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(60000);
    return request;
}

QtWebTransfer::QtWebTransfer(QtWebSession &session, std::string url, Done done)
    : m_session(session), m_url(std::move(url)), m_done(std::move(done))
{
}

QtWebTransfer::~QtWebTransfer()
{
    *m_alive = false;
    m_done = nullptr;
    if (m_reply) {
        m_reply->disconnect();
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_finished)
        removeFile();
}

std::unique_ptr<WebTransfer> QtWebSession::GetToMemory(const std::string &url, uint64_t maxBytes,
                                                       WebTransfer::Done done)
{
    std::unique_ptr<QtWebTransfer> t(new QtWebTransfer(*this, url, std::move(done)));
    t->m_limit = maxBytes;
    const QUrl u(QString::fromStdString(url));
    t->start(isHttps(u) ? m_manager.get(MakeRequest(u)) : nullptr);
    return t;
}

std::unique_ptr<WebTransfer> QtWebSession::GetToFile(const std::string &url, const std::string &file, uint64_t size,
                                                     const std::string &sha256, bool resume,
                                                     WebTransfer::Progress progress, WebTransfer::Done done)
{
    std::unique_ptr<QtWebTransfer> t(new QtWebTransfer(*this, url, std::move(done)));
    t->m_toFile = true;
    t->m_sha256 = sha256;
    t->m_limit = size;
    t->m_progress = std::move(progress);
    t->m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    const QUrl u(QString::fromStdString(url));
    if (!isHttps(u)) {
        t->start(nullptr);
        return t;
    }
    t->m_file = file;
    t->m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (t->m_fd < 0) {
        const int err = errno;
        t->m_file.clear(); // not ours to remove
        t->fail(kFileError, StrPrintf("(szURL:%s)->Error: cannot write '%s': %s", url.c_str(), file.c_str(),
                                      std::strerror(err)));
        return t;
    }
    QNetworkRequest request = MakeRequest(u);
    if (!resume || !t->continueFile())
        t->restartFile();
    if (t->m_resumeFrom)
        request.setRawHeader("Range", QByteArray("bytes=") + QByteArray::number(qulonglong(t->m_resumeFrom)) + "-");
    t->start(m_manager.get(request));
    return t;
}

std::unique_ptr<WebTransfer> QtWebSession::PostForm(const std::string &url, const std::string &body,
                                                    WebTransfer::Done done)
{
    std::unique_ptr<QtWebTransfer> t(new QtWebTransfer(*this, url, std::move(done)));
    t->m_isPost = true;
    t->m_limit = 64 * 1024;
    const QUrl u(QString::fromStdString(url));
    QNetworkReply *reply = nullptr;
    if (isHttps(u)) {
        QNetworkRequest request = MakeRequest(u);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        reply = m_manager.post(request, QByteArray(body.data(), qsizetype(body.size())));
    }
    t->start(reply);
    return t;
}

bool QtWebTransfer::start(QNetworkReply *reply)
{
    if (!reply) {
        if (!m_fault)
            fail(kNotHttps, StrPrintf("(szURL:%s)->Error: not an https address", m_url.c_str()));
        return false;
    }
    if (!m_session.setupError().empty()) {
        reply->abort();
        reply->deleteLater();
        fail(kNetworkError, m_session.setupError());
        return false;
    }
    m_reply = reply;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { onReadyRead(); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this] { onFinished(); });
    return true;
}

void QtWebTransfer::fail(int code, std::string message)
{
    if (m_fault)
        return;
    m_fault = TransferResult{code, std::move(message), m_received, 0};
    if (m_reply) {
        m_reply->abort(); // finished follows and reports the fault
        return;
    }
    // Nothing is on the wire: report from the event loop all the same.
    QTimer::singleShot(0, &m_session.manager(), [this, alive = m_alive] {
        if (*alive)
            finish(*m_fault);
    });
}

void QtWebTransfer::Cancel()
{
    fail(kTransferCanceled, "User Canceled");
}

bool QtWebTransfer::continueFile()
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || st.st_size <= 0 || uint64_t(st.st_size) >= m_limit)
        return false;
    // What is there already counts towards the hash.
    char block[64 * 1024];
    ssize_t n;
    while ((n = ::read(m_fd, block, sizeof block)) > 0)
        m_hash->addData(QByteArrayView(block, qsizetype(n)));
    if (n < 0 || ::lseek(m_fd, 0, SEEK_END) != st.st_size)
        return false;
    m_received = m_resumeFrom = uint64_t(st.st_size);
    return true;
}

void QtWebTransfer::restartFile()
{
    if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0)
        fail(kFileError, StrPrintf("(szURL:%s)->Error: cannot write '%s': %s", m_url.c_str(), m_file.c_str(),
                                   std::strerror(errno)));
    m_hash->reset();
    m_received = m_resumeFrom = 0;
}

bool QtWebTransfer::statusAccepted()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_isPost ? (status >= 200 && status < 300) : status == 200) {
        // A server that does not continue sends the whole file again.
        if (m_toFile && m_resumeFrom && !m_statusSeen)
            restartFile();
        m_statusSeen = true;
        return true;
    }
    // The rest of a file, from exactly where it stopped.
    const QByteArray from = "bytes " + QByteArray::number(qulonglong(m_resumeFrom)) + "-";
    if (m_toFile && m_resumeFrom && status == 206 && m_reply->rawHeader("Content-Range").startsWith(from)) {
        m_statusSeen = true;
        return true;
    }
    fail(kHttpStatus, StrPrintf("(szURL:%s)->Error: the server answered HTTP %d", m_url.c_str(), status));
    return false;
}

void QtWebTransfer::onReadyRead()
{
    if (m_fault || !statusAccepted())
        return;
    const QByteArray chunk = m_reply->readAll();
    if (m_received + uint64_t(chunk.size()) > m_limit) {
        fail(kWrongSize,
             StrPrintf("(szURL:%s)->Error: more than the %llu bytes expected", m_url.c_str(),
                       (unsigned long long)m_limit));
        return;
    }
    m_received += uint64_t(chunk.size());
    if (!m_toFile) {
        m_body += chunk;
        return;
    }
    m_hash->addData(chunk);
    for (qsizetype done = 0; done < chunk.size();) {
        const ssize_t n = ::write(m_fd, chunk.data() + done, size_t(chunk.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = errno;
            fail(kFileError, StrPrintf("(szURL:%s)->Error: cannot write '%s': %s", m_url.c_str(), m_file.c_str(),
                                       std::strerror(err)));
            return;
        }
        done += n;
    }
    if (m_progress)
        m_progress(m_received, m_limit);
}

void QtWebTransfer::onFinished()
{
    TransferResult r;
    r.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error page says so by its status, whatever the reply's own error.
    if (!m_fault && r.httpStatus != 0)
        statusAccepted();
    if (!m_fault && m_reply->error() == QNetworkReply::NoError)
        onReadyRead(); // whatever came with the end
    r.received = m_received;
    if (m_fault) {
        r.code = m_fault->code;
        r.message = m_fault->message;
    } else if (m_reply->error() != QNetworkReply::NoError) {
        r.code = kNetworkError;
        r.message = m_reply->errorString().toStdString();
    } else if (m_toFile && m_received < m_limit) {
        r.code = kShortBody;
        r.message = StrPrintf("(szURL:%s)->Error: Wrong downloading due to unknown reason", m_url.c_str());
    } else if (m_toFile && m_hash->result().toHex().toStdString() != m_sha256) {
        r.code = kWrongHash;
        r.message = StrPrintf("(szURL:%s)->Error: the file does not have the SHA-256 of the update list",
                              m_url.c_str());
    }
    r.message = withCounts(r.message, m_received, m_limit);
    m_reply->disconnect();
    m_reply->deleteLater();
    m_reply = nullptr;
    finish(std::move(r));
}

void QtWebTransfer::finish(TransferResult result)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_fd >= 0) {
        if (result.code == kTransferOk && ::fsync(m_fd) != 0) {
            result.code = kFileError;
            result.message = withCounts("cannot write '" + m_file + "': " + std::strerror(errno), m_received, m_limit);
        }
        ::close(m_fd);
        m_fd = -1;
    }
    if (result.code != kTransferOk) {
        removeFile();
        m_session.ForgetConnections();
    }
    if (Done done = std::move(m_done))
        done(result);
}

void QtWebTransfer::removeFile()
{
    if (m_toFile && !m_file.empty())
        ::unlink(m_file.c_str());
}

} // namespace
} // namespace support::web

extern "C" __attribute__((visibility("default"))) support::web::WebSession *orvexws_web_session(const std::string &caFile)
{
    return new support::web::QtWebSession(caFile);
}
