// Opening the web update's sessions through its module; see WebTransfer.h.
#include "support/WebTransfer.h"

#include "support/UpdateModule.h"

#include <QObject>
#include <QTimer>

namespace support::web {
namespace {

// A transfer refused before it started: it ends from the event loop with the refusal.
class RefusedTransfer final : public WebTransfer {
public:
    RefusedTransfer(const std::string &why, Done done)
    {
        // Deleting the transfer deletes m_events and with it this end.
        QTimer::singleShot(0, &m_events, [this, why, done = std::move(done)] {
            m_finished = true;
            done(TransferResult{kNetworkError, why, 0, 0});
        });
    }

    // The refusal stands, as any first fault does.
    void Cancel() override {}
    const QByteArray &body() const override { return m_body; }
    uint64_t received() const override { return 0; }
    bool finished() const override { return m_finished; }

private:
    QObject m_events;
    QByteArray m_body;
    bool m_finished = false;
};

// The session of a web update whose module cannot be opened: every transfer fails with why.
class UnopenedSession final : public WebSession {
public:
    explicit UnopenedSession(std::string why) : m_why(std::move(why)) {}

    const std::string &setupError() const override { return m_why; }
    void ForgetConnections() override {}
    std::unique_ptr<WebTransfer> GetToMemory(const std::string &, uint64_t, WebTransfer::Done done) override
    {
        return std::make_unique<RefusedTransfer>(m_why, std::move(done));
    }
    std::unique_ptr<WebTransfer> GetToFile(const std::string &, const std::string &, uint64_t, const std::string &,
                                           bool, WebTransfer::Progress, WebTransfer::Done done) override
    {
        return std::make_unique<RefusedTransfer>(m_why, std::move(done));
    }
    std::unique_ptr<WebTransfer> PostForm(const std::string &, const std::string &, WebTransfer::Done done) override
    {
        return std::make_unique<RefusedTransfer>(m_why, std::move(done));
    }

private:
    std::string m_why;
};

} // namespace

std::unique_ptr<WebSession> OpenWebSession(const std::string &caFile)
{
    std::string why;
    auto *make = reinterpret_cast<MakeWebSession *>(UpdateModuleEntry(kWebSessionEntry, why));
    return make ? std::unique_ptr<WebSession>(make(caFile)) : UnopenedWebSession(std::move(why));
}

std::unique_ptr<WebSession> UnopenedWebSession(std::string why)
{
    return std::make_unique<UnopenedSession>(std::move(why));
}

} // namespace support::web
