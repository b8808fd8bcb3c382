// Transfers over the host's TCP file path: one TCP_READ or TCP_WRITE request, then the file's
// bytes raw on the session's TCP service connection; conflict rules by date and size, and
// resume after comparing the checksum of the part already present.
#include "transfer/CTransferFile.h"

#include "transfer/FtxStrings.h"
#include "transfer/ReplaceRule.h"

#include "session/CPacket.h"
#include "session/FileRequests.h"
#include "session/SessionShell.h"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <vector>

namespace transfer {
namespace {

constexpr uint8_t kChecksumWanted = 0x01;
// The largest read of a received file's stream: a few large reads, each followed by one round
// of the message loop and one write, let the socket's buffer fill meanwhile.
constexpr size_t kStreamPiece = 256 * 1024;

uint64_t nowMs() { return session::shell().clock().nowMs(); }

// The host closed the service connection (or it is gone): nothing more will arrive.
bool serviceClosed()
{
    const session::SOCKET s = session::CPacket::serviceSocket();
    if (s == session::INVALID_SOCKET)
        return true;
    uint8_t b = 0;
    // MSG_PEEK leaves the byte in place for the next real read, and MSG_DONTWAIT keeps the test
    // from blocking. Only an orderly close gives 0; waiting data gives 1 and an idle socket gives
    // -1, so both count as still open.
    return ::recv(s, &b, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// Waits at most 10 ms, so the loops around it soon get back to the message loop and their cancel
// tests. The poll result is ignored because callers simply try their read or send again; without a
// socket it returns at once.
void waitForSocket(short events)
{
    pollfd p{session::CPacket::serviceSocket(), events, 0};
    if (p.fd != session::INVALID_SOCKET)
        ::poll(&p, 1, 10);
}

} // namespace

// Reads and drops what the host still sends until it closes, closeWaitMs has passed or the user
// cancels. packetcanceled must be cleared before the call, as TcpReadLoop does, or the loop ends
// before its first pass. With closeWaitMs 5000 the box counts 5, 4, 3 and so on.
void CTransferFile::waitForHostClose(session::CPacket &stream)
{
    const uint64_t start = nowMs(), end = start + m_link.closeWaitMs;
    const uint64_t seconds = m_link.closeWaitMs / 1000;
    // No elapsed second can equal this start value in practice, so the first pass shows the full
    // count at once; later passes touch the box only when the second changes.
    uint64_t shown = UINT64_MAX;
    std::vector<uint8_t> scrap(kBufSize);
    while (!serviceClosed() && nowMs() < end && !session::packetcanceled && !m_owner.WaitBoxCanceled()) {
        if (const uint64_t elapsed = (nowMs() - start) / 1000; elapsed != shown) {
            shown = elapsed;
            m_owner.WaitBoxCountDown(unsigned(elapsed < seconds ? seconds - elapsed : 0));
        }
        if (stream.TcpRecv(scrap.data(), scrap.size()) > 0)
            continue;
        session::shell().PeekAndPump();
        waitForSocket(POLLIN);
    }
}

bool CTransferFile::resuming()
{
    // The resume answer stays in the list's options word for the files after the one it was
    // given for; a file without a target, or whose target did not match, travels whole.
    return (m_owner.optionsWord() & opt::kResume) && m_dstsize != 0 && m_bResumeOk;
}

// Fills sizes and dates of both ends from the host's answer and the local file. m_bResumeOk is
// only a first opinion from the sizes, formed when mask is not 0; CompareResumeChecksum confirms
// or withdraws it later.
bool CTransferFile::CheckHostTarget(uint16_t mask)
{
    const bool receiving = m_nDirection == kReceive;
    const std::string &hostName = receiving ? m_strSrcName : m_strDstName;
    const auto local = StatLocal(receiving ? m_strDstName : m_strSrcName);
    m_bResumeOk = false;
    if (!receiving && !LocalSourceInfo())
        return false;
    session::CPacketFileExist exist(&m_link.packet, m_hHostFile);
    if (!exist.setName(hostName, 0) || !exist.Do(false)) {
        m_wError = ftxerr::kExchange;
        return false;
    }
    const session::HostFileAnswer a = exist.fileAnswer();
    const uint64_t localSize = local ? local->size : 0;
    if (receiving) {
        // Sizes in this protocol path are 32 bits wide, so a larger local file is capped instead
        // of wrapped: 5,000,000,000 bytes become 4,294,967,295, not 705,032,704. ResumeAllowed
        // below still gets the uncapped size.
        m_dstsize = uint32_t(std::min<uint64_t>(localSize, UINT32_MAX));
        m_dstdate = local ? local->modified : 0;
        if (a.rc != 0) {
            m_wError = uint16_t(a.rc);
            return false;
        }
        if (a.type != 16) {
            m_wError = ftxerr::kNotPlainFile;
            return false;
        }
        m_srcsize = a.size;
        m_srcdate = int32_t(a.dateTime);
        if (a.size != 0 && mask != 0)
            m_bResumeOk = ResumeAllowed(a.size, localSize, m_translate != TranslateMode::None);
    } else {
        // Set anew for each file sent: the size on disk is not yet the number of host bytes when
        // text is translated, and NewSend counts them while this is set.
        m_bNeed2ComputeLen = true;
        // When sending, a refusal from the host is no error but means there is no target. The size
        // 0 then makes CheckTarget accept the file without asking about conflicts.
        if (a.rc != 0) {
            m_dstsize = 0;
        } else {
            m_dstsize = a.size;
            m_dstdate = int32_t(a.dateTime);
            if (a.size != 0 && mask != 0)
                m_bResumeOk = ResumeAllowed(m_srcsize, a.size, false);
        }
    }
    m_srcdate = ValidateTimeStamp(m_srcdate);
    if (m_dstdate)
        m_dstdate = ValidateTimeStamp(m_dstdate);
    return true;
}

// Compares the checksum of the part already present with the same stretch of the other end's file.
// It also leaves the raw source position and translation state of that stretch, which TcpWriteLoop
// needs to continue a send. False without m_wError set means a plain mismatch or a local scan that
// gave no usable sum.
bool CTransferFile::CompareResumeChecksum()
{
    const bool receiving = m_nDirection == kReceive;
    const std::string &local = receiving ? m_strDstName : m_strSrcName;
    m_bResumeOk = false;
    session::CPacketFileExist exist(&m_link.packet, m_hHostFile);
    std::optional<Scan> scan;
    uint32_t count = 0;
    if (receiving) {
        // The local text holds CR LF where the host has one CR, so its disk size is no offset into
        // the host's file. The scan counts it in host bytes: a local "AB" CR LF has 4 bytes on
        // disk but resumes at host offset 3.
        if (m_translate != TranslateMode::None) {
            scan = ComputeSendLength(local, 0);
            if (!scan->ok)
                return false;
            m_dstsize = scan->length;
            m_bNeed2ComputeLen = false;
        }
        count = m_dstsize;
        // A part longer than the whole source cannot be its beginning, so no request is needed.
        if (m_srcsize < count)
            return false;
    }
    // The request goes out before the untranslated or sending side is scanned, so the host can
    // compute its sum while the local file is read. From here on an answer is due on the
    // connection.
    if (!exist.setName(receiving ? m_strSrcName : m_strDstName, kChecksumWanted, count) || !exist.SendRequest()) {
        m_wError = ftxerr::kExchange;
        return false;
    }
    if (!scan)
        scan = ComputeSendLength(local, m_dstsize);
    m_nScanRaw = scan->raw;
    m_nScanState = scan->carry;
    // The answer asked for is read whatever the local side found, so that it cannot be
    // taken for the answer of the next request.
    const bool answered = exist.RecvResponse();
    session::CPacketTCPXFerNotify notice(&m_link.packet);
    if (!answered) {
        m_wError = ftxerr::kExchange;
        notice.Send(int16_t(m_wError));
        return false;
    }
    // When sending, a source that ends before the host's size is reached cannot contain the host's
    // part as its beginning, whatever the two sums say.
    if (!scan->ok || (!receiving && scan->length < m_dstsize))
        return false;
    return exist.fileAnswer().checksum == scan->checksum;
}

// Turns the option bits into one decision: true lets the file travel, false fails or skips it. The
// order matters, since a question to the user comes first and the later tests read the options
// word again after it.
bool CTransferFile::CheckTarget()
{
    m_owner.SetStatusText(txt::kChecking);
    uint16_t &options = m_owner.optionsWord();
    if (!CheckHostTarget(uint16_t(options & (opt::kQuery | opt::kResume)))) {
        if (!m_owner.IsCanceled())
            return false;
        m_owner.ResetCancel();
    }
    if (m_dstsize == 0)
        return true;
    if (options & opt::kQuery)
        AskExisting(m_bResumeOk);
    if (options & opt::kResume) {
        m_owner.SetStatusText(txt::kResumeCheck);
        m_bResumeOk = CompareResumeChecksum();
        // With the query option a mismatch is put to the user once more, this time without resume
        // on offer. Without it the mismatch falls through to the kResumeMismatch error below.
        if (!m_bResumeOk && (options & opt::kQuery)) {
            m_owner.SetStatusText(txt::kResendAsk);
            options = uint16_t(options & ~opt::kResume);
            AskExisting(false);
        }
    }
    // Replaces the whole word, not one bit, so earlier replace, resume and date choices are gone
    // for this file and those that follow.
    if (options & opt::kStopOnExisting)
        options = opt::kCancelRest;
    if (options & opt::kResume) {
        if (m_bResumeOk)
            return true;
        m_wError = ftxerr::kResumeMismatch;
        return false;
    }
    if (options & opt::kSkipEqual)
        return m_dstsize == m_srcsize && m_dstdate == m_srcdate ? Skip(ftxerr::kEqual) : true;
    // Equal dates count as not newer: source 1000 against target 1000 is skipped, source 1001 is
    // sent.
    if (options & opt::kNewerOnly)
        return m_dstdate < m_srcdate ? true : Skip(ftxerr::kNotNewer);
    return options & opt::kReplace ? true : Skip(ftxerr::kSkipped);
}

bool CTransferFile::NewReceive()
{
    // Stays false until the local target has been opened, so a failure during the checks or the
    // host's open does not mark an existing file for removal.
    m_bEraseOnError = false;
    if (!CheckTarget() || !OpenHostFile(1))
        return false;
    const bool resume = resuming();
    const uint32_t start = resume ? m_dstsize : 0;
    if (!OpenLocalTarget(resume)) {
        CloseHost(0);
        return false;
    }
    m_bEraseOnError = true;
    notify(XferNotice::TotalSize, m_srcsize, 0);
    const bool looped = TcpReadLoop(start);
    canceledNow();
    if (!looped) {
        CloseHost(0);
        return false;
    }
    if (!CloseHost(0))
        return false;
    if (!m_writeToDisk) {
        // Nothing was written: the target stays as it was, and so does the host's source.
        m_file.discard();
        m_owner.SetStatusText(txt::kDone);
        return true;
    }
    if (!CloseLocal())
        return false;
    // The host's source may go only now, after both ends have closed without error; erased
    // earlier, a failed close could leave no complete copy.
    if (m_owner.optionsWord() & opt::kMove)
        EraseHost(m_strSrcName);
    // Set after the local file is closed, because writing to it would change its modification time
    // again.
    SetFileDate(m_strDstName, m_srcdate);
    m_owner.SetStatusText(txt::kDone);
    return true;
}

// Streams host bytes from offset start to m_srcsize into the local file. Offsets count host bytes,
// never the longer translated output. Once the stream has begun, a failure also closes the service
// connection, since unread file bytes could otherwise be taken for the next answer.
bool CTransferFile::TcpReadLoop(uint32_t start)
{
    m_wError = 0;
    session::CPacketTCPRead read(&m_link.packet, m_hHostFile);
    read.setRange(start, m_srcsize - start);
    if (!read.Do(false)) {
        m_wError = ftxerr::kExchange;
        return false;
    }
    if (read.rc() != 0) {
        m_wError = uint16_t(read.rc());
        return false;
    }
    // Translation can double the data, as each CR gains a LF: a full piece of 262,144 CRs needs
    // 524,288 bytes of output.
    std::vector<uint8_t> in(kStreamPiece), out(m_translate != TranslateMode::None ? 2 * kStreamPiece : 0);
    // The line's own speed, without the disk: the data arrives and is dropped.
    m_writeToDisk = !m_link.diagnostics || m_owner.AskDiagnostic("Write File to Disk ?");
    uint64_t position = start;
    uint64_t lastData = nowMs();
    bool closed = false;
    while (position < m_srcsize) {
        session::shell().PeekAndPump();
        if (canceledNow())
            break;
        // Never more than the file still owes: what follows it on the connection is not ours.
        const long n = read.TcpRecv(in.data(), size_t(std::min<uint64_t>(in.size(), m_srcsize - position)));
        if (n <= 0) {
            if ((closed = serviceClosed())) {
                m_wError = ftxerr::kExchange;
                break;
            }
            // Silence longer than stallMs is put to the user. Retry starts a new waiting period;
            // refusal marks the packet layer, this file and the owner as canceled.
            if (nowMs() - lastData > m_link.stallMs) {
                const std::string text = FtxFormat(txt::kNoData, {std::to_string(m_link.stallMs / 1000), m_strDstName});
                if (!m_owner.AskRetry(text)) {
                    session::packetcanceled = true;
                    m_bCanceled = true;
                    m_owner.SetCanceled();
                    break;
                }
                lastData = nowMs();
            }
            waitForSocket(POLLIN);
            continue;
        }
        lastData = nowMs();
        // Reported before the piece is counted, so a stop here leaves position short of m_srcsize
        // and the transfer ends as failed.
        if (!ReportProgress(position))
            break;
        position += uint64_t(n);
        std::span<const uint8_t> data(in.data(), size_t(n));
        if (m_translate != TranslateMode::None)
            data = {out.data(), TranslateHostBuffer(data, out.data(), m_translate)};
        if (m_writeToDisk && !m_file.write(data)) {
            m_wError = m_file.error();
            break;
        }
    }
    if (!m_bCanceled)
        ReportProgress(position);
    // Both tests are needed: when the write of the last piece fails, position has already reached
    // m_srcsize and only m_wError tells of the loss.
    if (position == m_srcsize && m_wError == 0)
        return true;
    // Tell the host to stop and let it close the connection, dropping what is still coming.
    session::packetcanceled = false;
    if (closed) {
        session::CPacket::CloseSocket();
    } else {
        ShowRemovalBox();
        session::CPacketTCPXFerNotify notice(&m_link.packet);
        notice.Send(int16_t(m_wError));
        waitForHostClose(read);
        m_owner.CloseWaitBox();
        session::CPacket::CloseSocket();
    }
    if (m_wError == ftxerr::kHostNotice)
        m_bEraseOnError = false;
    return false;
}

bool CTransferFile::NewSend()
{
    m_bEraseOnError = false;
    if (!CheckTarget())
        return false;
    // The host is told a length in host bytes, and progress and resume offsets count the same way,
    // so translated text is measured first. A resume check on a send scans only part of the source
    // and therefore leaves this count still to be done.
    if (m_translate != TranslateMode::None && m_bNeed2ComputeLen) {
        const Scan s = ComputeSendLength(m_strSrcName, 0);
        if (!s.ok)
            return false;
        m_srcsize = s.length;
        m_bNeed2ComputeLen = false;
    }
    if (!OpenLocalSource())
        return false;
    uint32_t start = 0;
    bool opened = false;
    if (resuming()) {
        start = m_dstsize;
        notify(XferNotice::AddTotal, start, 0);
        if (start == m_srcsize) {
            // The host already holds the whole file.
            notify(XferNotice::TotalSize, m_srcsize, 0);
            notify(XferNotice::Progress, start, start);
            m_wError = 0;
            return true;
        }
        opened = OpenHostFile(256);
    } else {
        opened = OpenHostFile(2);
    }
    if (!opened) {
        CloseLocal();
        return false;
    }
    // Set only once the host's file is open; a failure before that must not mark an untouched
    // target for removal.
    m_bEraseOnError = true;
    notify(XferNotice::TotalSize, m_srcsize, 0);
    return FinishSend(TcpWriteLoop(start));
}

bool CTransferFile::ReadStreamEnd(session::CPacket &stream)
{
    // After the last byte the host sends the request's final answer, or a notice if it
    // stopped the stream: whichever comes is read whole, and nothing behind it.
    constexpr size_t kHeader = session::CPacket::kHeaderSize;
    const uint64_t end = nowMs() + uint64_t(std::max(m_link.packet.timeOut, 1)) * 1000;
    std::vector<uint8_t> packet;
    size_t wanted = kHeader;
    while (packet.size() < wanted) {
        uint8_t piece[64];
        // Asking for no more than the packet still lacks keeps bytes behind it on the connection.
        // It also makes the size stop exactly at kHeader, which the header test below relies on.
        const long n = stream.TcpRecv(piece, std::min(sizeof piece, wanted - packet.size()));
        if (n > 0) {
            packet.insert(packet.end(), piece, piece + n);
            // The header holds three little-endian words: command, mark and length. Length bytes
            // 02 00 give 2, so wanted becomes kHeader + 2. Less than 2 could not hold the result
            // word; a bad header leaves wanted at kHeader, which the test after the loop treats as
            // failure.
            if (packet.size() == kHeader) {
                const size_t length = size_t(packet[4] | packet[5] << 8);
                if (int16_t(packet[2] | packet[3] << 8) != session::CPacket::kMark || length < 2 || length > 64)
                    break;
                wanted = kHeader + length;
            }
            continue;
        }
        if (serviceClosed() || nowMs() > end || canceledNow())
            break;
        session::shell().PeekAndPump();
        waitForSocket(POLLIN);
    }
    if (packet.size() < wanted || wanted == kHeader) {
        m_wError = ftxerr::kExchange;
        return false;
    }
    const int16_t command = int16_t(packet[0] | packet[1] << 8);
    const int16_t word = int16_t(packet[kHeader] | packet[kHeader + 1] << 8);
    if (command == stream.command()) {
        m_wError = uint16_t(word);
    } else if (command == session::cmd::TCP_XFER_NOTIFY) {
        // A notice in place of the answer is a failure even when its word is 0, so that case gets
        // an error code of its own.
        m_wError = word != 0 ? uint16_t(word) : ftxerr::kExchange;
    } else {
        m_wError = ftxerr::kExchange;
    }
    return m_wError == 0;
}

bool CTransferFile::TcpWriteLoop(uint32_t start)
{
    m_wError = 0;
    if (m_srcsize == 0)
        return true;
    session::CPacketTCPWrite write(&m_link.packet, m_hHostFile);
    write.setLength(m_srcsize - start);
    if (!write.Do(false)) {
        m_wError = ftxerr::kExchange;
        return false;
    }
    if (write.rc() != 0) {
        m_wError = uint16_t(write.rc());
        return false;
    }
    if (start == 0) {
        m_nTranslState = false;
    } else {
        // Continues where the checksum scan stopped. If "AB" CR LF was sent up to 3 host bytes in
        // the CR-keeping form, the scan ends behind the CR with the state set, and the LF read
        // next is dropped instead of sent as an extra line end.
        m_nTranslState = m_nScanState;
        if (!m_file.seek(m_nScanRaw)) {
            m_wError = m_file.error();
            return false;
        }
    }
    session::CPacketTCPXFerNotify notice(&m_link.packet);
    std::vector<uint8_t> out(kBufSize);
    uint64_t position = start;
    bool stopped = false;
    while (!stopped && position < m_srcsize) {
        session::shell().PeekAndPump();
        const long n = readForHost(out.data(), size_t(std::min<uint64_t>(kBufSize, m_srcsize - position)));
        if (n <= 0)
            break;
        size_t sent = 0;
        while (sent < size_t(n)) {
            if (canceledNow()) {
                stopped = true;
                break;
            }
            // Looked for before each send, so a host that gives up, for instance on a full disk,
            // stops the upload without waiting for the rest.
            if (const int code = notice.RecvIfAvailable()) {
                m_wError = uint16_t(code);
                stopped = true;
                break;
            }
            const long k = write.TcpSend(out.data() + sent, size_t(n) - sent);
            if (k > 0) {
                sent += size_t(k);
                continue;
            }
            // A negative result or a closed connection ends the send. A plain 0 means the socket
            // takes nothing now, so the loop waits for room and offers the same bytes again.
            if (k < 0 || serviceClosed()) {
                m_wError = ftxerr::kExchange;
                stopped = true;
                break;
            }
            waitForSocket(POLLOUT);
            session::shell().PeekAndPump();
        }
        if (stopped)
            break;
        position += uint64_t(n);
        if (!ReportProgress(position))
            break;
    }
    if (!m_bCanceled)
        ReportProgress(position);
    // Handing over the last byte is not yet success; the host's final answer decides.
    if (position == m_srcsize && m_wError == 0) {
        if (ReadStreamEnd(write))
            return true;
        write.CloseIfTcp(true);
        if (m_wError == ftxerr::kHostNotice)
            m_bEraseOnError = false;
        return false;
    }
    // The source ran out before the announced length without an error or cancel, for example
    // because it shrank, and this must not look like success.
    if (m_wError == 0 && !m_bCanceled)
        m_wError = ftxerr::kExchange;
    // The host was promised m_srcsize - start raw bytes. After a short stream, whatever went out
    // next on this connection would count toward them, so it has to be closed.
    write.CloseIfTcp(true);
    if (m_wError == ftxerr::kHostNotice)
        m_bEraseOnError = false;
    return false;
}

} // namespace transfer
