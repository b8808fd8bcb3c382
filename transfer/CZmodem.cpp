#include "transfer/CZmodem.h"

#include "transfer/ZmodemTexts.h"

namespace transfer {

using namespace zm;

bool ProtocolOffered(int protocol, bool receive)
{
    if (protocol < kXmodemChecksum || protocol > kZmodem)
        return false;
    return receive ? protocol != kYmodemBatch1K : protocol != kXmodemChecksumForced && protocol != kXmodemCrc;
}

std::string ProtocolNotOfferedText(bool receive)
{
    return ZmodemText(receive ? ztxt::kReceiveNotOffered : ztxt::kSendNotOffered);
}

CZmodem::CZmodem(SerialLine &line, ZmodemHost &host, ZmodemProgress &progress,
                 ZmodemSettings settings)
    : m_line(line), m_host(host), m_progress(progress), m_settings(std::move(settings)),
      m_wire(line, progress, [this] { return keepGoing(); }, [this] { m_host.beep(); })
{
}

CZmodem::~CZmodem() = default;

bool CZmodem::keepGoing() { return !aborted() && !m_wire.broken() && m_host.pump(); }

void CZmodem::Abort(int code)
{
    // Only the first one counts; the code is in place before any wait can see the flag.
    int expected = kNoAbort;
    if (m_abortCode.compare_exchange_strong(expected, code == kNoAbort ? 0 : code))
        m_abort = true;
    const std::lock_guard lock(m_sessionMutex);
    if (m_session)
        m_session->Abort(code);
}

void CZmodem::fail()
{
    // A cancel for a sender that is gone would only be typed on the host.
    if (m_senderGone) {
        if (aborted())
            m_progress.message(MessageKind::ErrorUncounted, "Transfer cancelled");
        return;
    }
    if (aborted()) {
        // The user stopped: the other side still has to hear it, or it waits for ever.
        m_wire.sendCancel();
        // The end always has its reason; only a code of the user's Cancel is counted.
        if (m_abortCode >= 0)
            m_progress.message(MessageKind::Error,
                               "Transfer cancelled (" + std::to_string(m_abortCode.load()) + ")");
        else
            m_progress.message(MessageKind::ErrorUncounted, "Transfer cancelled");
        return;
    }
    m_wire.sendCancel();
}

bool CZmodem::protocolRefused(bool receive)
{
    if (ProtocolOffered(m_settings.protocol, receive))
        return false;
    // Another protocol than the one asked for would meet a host program that waits for that one.
    const std::string why = ProtocolNotOfferedText(receive);
    m_progress.message(MessageKind::Error, why);
    m_host.notice(why);
    return true;
}

int CZmodem::receive(const std::string &xmodemName)
{
    const int p = m_settings.protocol;
    if (protocolRefused(true)) {
        m_progress.finished(0, false);
        return -1;
    }
    m_retries = 5;
    m_wire.writeTimeoutMs = m_settings.receiveTimeoutMs;
    m_progress.message(MessageKind::Status, "Receiving");
    offerLeftoverParts();
    int result;
    if (p == kYmodemBatch || p == kZmodem || xmodemName.empty()) {
        m_crc = true;
        ZReceive z = ZReceive::NotZmodem;
        if (p == kZmodem)
            z = zmodemReceive();
        if (z == ZReceive::NotZmodem) {
            m_batch = true;
            result = ymodemReceive();
        } else {
            result = z == ZReceive::Done ? 0 : -1;
        }
    } else {
        m_crc = p == kXmodemCrc;
        result = xmodemReceive(xmodemName);
    }
    if (result != 0)
        fail();
    m_progress.finished(m_wire.bytesRead, result == 0);
    return result;
}

int CZmodem::send(const std::vector<std::string> &paths)
{
    m_retries = 10;
    m_wire.writeTimeoutMs = m_settings.sendTimeoutMs;
    m_progress.message(MessageKind::Status, "Sending");
    if (protocolRefused(false)) {
        m_progress.finished(0, false);
        return kSendFailed;
    }
    int result = sendSession(paths);
    m_settings.lineLevel = m_adaptive.level();
    m_progress.finished(m_wire.bytesWritten, result == 0);
    return result;
}

} // namespace transfer
