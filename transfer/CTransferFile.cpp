// The engine's entry, its file operations on both sides, progress and cancel, the retry
// question, the removal of an incomplete target and the error report.
#include "transfer/CTransferFile.h"

#include "support/AuxFormat.h"

#include "transfer/FtxStrings.h"

#include "session/FileRequests.h"
#include "session/HostCharset.h"
#include "session/SessionShell.h"

#include <ctime>
#include <vector>

namespace transfer {
namespace {

} // namespace

CTransferFile::CTransferFile(const FtxLink &link, TransferOwner &owner, std::string source, std::string target,
                             int direction, TranslateMode translate, bool lastFile, int32_t hostFile)
    : m_link(link), m_owner(owner), m_strSrc(std::move(source)), m_strDst(std::move(target)), m_translate(translate),
      m_nDirection(direction), m_bLastFile(lastFile), m_hHostFile(hostFile)
{
    // Only the name on the host's side is converted. m_strSrc and m_strDst keep the given
    // spelling, which ReportError shows.
    m_strSrcName = direction == kReceive ? session::ansiToHost(m_strSrc) : m_strSrc;
    m_strDstName = direction == kSend ? session::ansiToHost(m_strDst) : m_strDst;
}

CTransferFile::~CTransferFile() = default;

bool CTransferFile::Transfer()
{
    bool ok = false;
    if (m_nDirection == kReceive)
        ok = m_link.tcpFilePath ? NewReceive() : Receive();
    else
        ok = m_link.tcpFilePath ? NewSend() : Send();
    // Cleanup runs only when the chosen routine returned false. If it returned true but left an
    // error in m_wError, the transfer still counts as failed and the target is not touched.
    if (!ok)
        RemoveIncompleteTarget();
    return m_wError == 0 && ok;
}

// ---- progress, cancel and the user ----------------------------------------------------------

bool CTransferFile::canceledNow()
{
    // The cancel is latched in m_bCanceled, so it survives when the owner's flag or packetcanceled
    // is reset later, as FtxCloseHostFile and RemoveIncompleteTarget do.
    if (m_owner.IsCanceled() || session::packetcanceled)
        m_bCanceled = true;
    return m_bCanceled;
}

bool CTransferFile::ReportProgress(uint64_t position)
{
    // A position of 0 or one behind the last gives a delta of 0 instead of a wrapped unsigned
    // value. After 4096, position 6144 reports 2048; position 1024 reports 0, and counting goes on
    // from 1024.
    const uint64_t delta = position == 0 || position < m_nLastPos ? 0 : position - m_nLastPos;
    m_nLastPos = position;
    if (!canceledNow()) {
        notify(XferNotice::Progress, delta, position);
        return true;
    }
    notify(XferNotice::ProgressWait, delta, position);
    // m_bCancelAsked keeps the question to once per transfer, although this method may run for
    // many blocks. A "no" clears m_bEraseOnError, which makes RemoveIncompleteTarget keep the
    // partial file.
    if (!m_bCancelAsked && Passes(m_link.serverIs300)) {
        m_bCancelAsked = true;
        if (!m_owner.AskRemovePartial(FtxText(txt::kKeepPartial)))
            m_bEraseOnError = false;
    }
    return false;
}

// True means give up, the reverse of the owner's AskRetry, where true means try again. A canceled
// packet gives up without a question; a refusal by the user also marks the transfer as canceled.
bool CTransferFile::AskRetry()
{
    if (session::packetcanceled)
        return true;
    if (m_owner.AskRetry(FtxFormat(txt::kRetry, {m_strSrcName, m_strDstName})))
        return false;
    m_bCanceled = true;
    return true;
}

// Repeats the same request until the exchange succeeds or AskRetry gives up. The host's return
// code is not examined here, so true means only that the exchange worked.
bool CTransferFile::DoWithRetry(session::CPacket &request)
{
    for (;;) {
        if (request.Do(false))
            return true;
        if (AskRetry())
            return false;
    }
}

size_t CTransferFile::translateToHost(std::span<const uint8_t> in, uint8_t *out, size_t limit, size_t *consumed)
{
    // m_nTranslState carries over from one call to the next, so the blocks of a file must pass
    // through here in order. A caller that has no use for the consumed count may pass null.
    const ToHostBlock b = TranslateToHost(in, out, m_translate, limit, m_nTranslState, m_link.keepCR);
    if (consumed)
        *consumed = b.consumed;
    return b.written;
}

// ---- local files ------------------------------------------------------------------------------

bool CTransferFile::LocalSourceInfo()
{
    const auto st = StatLocal(m_strSrcName);
    if (!st) {
        m_wError = ftxerr::kLocalMissing;
        return false;
    }
    // Sizes travel in 32 bits: a larger file would arrive wrapped.
    if (st->size > UINT32_MAX) {
        m_wError = ftxerr::kTooLarge;
        return false;
    }
    m_srcsize = uint32_t(st->size);
    m_srcdate = ValidateTimeStamp(st->modified);
    return true;
}

bool CTransferFile::OpenLocalSource()
{
    if (m_file.openRead(m_strSrcName))
        return true;
    m_wError = m_file.error();
    return false;
}

bool CTransferFile::OpenLocalTarget(bool resume)
{
    m_bResuming = resume;
    if (m_file.openReceive(m_strDstName, resume))
        return true;
    m_wError = m_file.error();
    return false;
}

bool CTransferFile::CloseLocal()
{
    if (m_file.close())
        return true;
    // An earlier error is the cause worth reporting, so a failing close does not replace it.
    if (m_wError == 0)
        m_wError = m_file.error();
    return false;
}

// Dry run over a local file: it reads and translates as a send would, and returns the host length,
// the raw bytes used, the checksum and the translation state at the end. It has its own LocalFile
// and carry, so m_file and m_nTranslState stay untouched. Callers must test ok, which is set only
// after the whole scan succeeds.
CTransferFile::Scan CTransferFile::ComputeSendLength(const std::string &name, uint32_t limit)
{
    Scan s;
    LocalFile file;
    const auto st = StatLocal(name);
    if (!st || !file.openRead(name)) {
        m_wError = st ? file.error() : ftxerr::kLocalMissing;
        return s;
    }
    // Limit 0: all raw bytes; else the host bytes the scan may produce.
    const uint64_t rawLimit = limit == 0 ? st->size : UINT64_MAX;
    std::vector<uint8_t> raw(kBufSize), out(kBufSize);
    TransferChecksum sum;
    bool carry = false;
    uint64_t rawDone = 0, produced = 0;
    while (rawDone < rawLimit && (limit == 0 || produced < limit)) {
        session::shell().PeekAndPump();
        if (canceledNow())
            return s;
        // Without a limit, the read is capped at the size found by StatLocal, so bytes added to
        // the file meanwhile are not counted. If the file has shrunk, the read of 0 below ends the
        // loop.
        const long n = file.read({raw.data(), size_t(std::min<uint64_t>(kBufSize, rawLimit - rawDone))});
        if (n < 0) {
            m_wError = file.error();
            return s;
        }
        if (n == 0)
            break;
        std::span<const uint8_t> block(raw.data(), size_t(n));
        size_t consumed = block.size(), written = block.size();
        // Host bytes still allowed: with limit 1000 and 900 produced, 100. With a limit this
        // cannot be 0, because the loop condition requires produced < limit; 0 therefore stands
        // for no limit.
        const size_t allowed = limit == 0 ? 0 : size_t(limit - produced);
        if (m_translate != TranslateMode::None) {
            const ToHostBlock b = TranslateToHost(block, out.data(), m_translate, allowed, carry, m_link.keepCR);
            consumed = b.consumed, written = b.written;
            block = {out.data(), written};
        } else if (allowed != 0 && written > allowed) {
            // Without translation one raw byte is one host byte, so both counts are cut alike.
            consumed = written = allowed;
            block = block.first(written);
        }
        // The sum covers the bytes as the host gets them, after translation and cutting.
        sum.add(block);
        rawDone += consumed;
        produced += written;
        // The file has already been read past the unused bytes, so another round would skip them.
        if (consumed < size_t(n))
            break;
    }
    // Checked on the produced bytes, because translation can change the length and the raw size
    // says too little.
    if (produced > UINT32_MAX) {
        m_wError = ftxerr::kTooLarge;
        return s;
    }
    s.length = uint32_t(produced);
    s.raw = rawDone;
    s.checksum = sum.value();
    s.carry = carry;
    s.ok = true;
    return s;
}

// ---- host files ---------------------------------------------------------------------------

bool CTransferFile::OpenHostFile(int mode)
{
    // Clears the error of an earlier step. Mode 1 opens the source and takes its size and date, 2
    // creates the target with m_srcsize, 4 reads size and date of an existing file, and 256 opens
    // for appending. Any other mode returns false with m_wError at 0.
    m_wError = 0;
    const session::PacketProfile *p = &m_link.packet;
    const std::string &name = m_nDirection == kReceive ? m_strSrcName : m_strDstName;
    // Separates two failures: no completed exchange gives kExchange, while a completed one with a
    // nonzero code passes on the host's own code as an unsigned value.
    auto answerOf = [&](session::CFilePacket &q) {
        if (!q.Do(false)) {
            m_wError = ftxerr::kExchange;
            return false;
        }
        if (const int16_t rc = q.rc(); rc != 0) {
            m_wError = uint16_t(rc);
            return false;
        }
        return true;
    };
    switch (mode) {
    case 1: {
        session::CPacketOpen open(p, name, m_hHostFile);
        if (!answerOf(open))
            return false;
        const session::HostFileAnswer a = open.fileAnswer();
        m_srcsize = a.size;
        m_srcdate = ValidateTimeStamp(int32_t(a.dateTime));
        // The host has already opened the file here, so it is closed before the refusal. The close
        // error goes into a throwaway variable to keep kNotPlainFile as the reported reason.
        if (a.type != 16) {
            uint16_t ignored = 0;
            FtxCloseHostFile(*p, nullptr, name, ignored, 0, false, m_hHostFile);
            m_wError = ftxerr::kNotPlainFile;
            return false;
        }
        return true;
    }
    case 2: {
        session::CPacketCreate create(p, name, m_srcsize, m_hHostFile);
        return answerOf(create);
    }
    case 4: {
        // The results go to locals first, so m_dstsize and m_dstdate change only on success. The
        // error is not copied to m_wError, which stays 0 when the query fails.
        uint32_t size = 0;
        int64_t date = 0;
        uint16_t error = 0;
        if (!FtxGetHostFileInfo(*p, name, error, size, date, nullptr, m_hHostFile))
            return false;
        m_dstsize = size, m_dstdate = date;
        return true;
    }
    case 256: {
        session::CPacketAppend append(p, name);
        return answerOf(append);
    }
    default:
        return false;
    }
}

bool CTransferFile::CloseHost(int64_t date)
{
    uint16_t error = 0;
    const std::string &name = m_nDirection == kReceive ? m_strSrcName : m_strDstName;
    // After a cancel, m_bCanceled makes this a send-only close, whose return code is not checked.
    if (FtxCloseHostFile(m_link.packet, &m_owner, name, error, date, m_bCanceled, m_hHostFile))
        return true;
    if (m_wError == 0)
        m_wError = error;
    return false;
}

bool CTransferFile::EraseHost(const std::string &name)
{
    session::CPacketErase erase(&m_link.packet, name);
    return erase.Do(false) && erase.rc() == 0;
}

void CTransferFile::RemoveIncompleteTarget()
{
    if (!m_bEraseOnError) {
        // A partial target the user or the host chose to keep takes its name.
        if (m_nDirection == kReceive && m_file.isOpen())
            m_file.close();
        return;
    }
    // The two sides differ: a local target is simply discarded, while a host target has to be
    // erased by request.
    if (m_nDirection == kReceive) {
        m_file.discard(); // the old target stays as it was
        return;
    }
    ShowRemovalBox();
    // The flag is lowered for the erase exchange and put back afterwards. Its old value also
    // limits a canceled transfer to one attempt.
    const bool wasCanceled = session::packetcanceled;
    session::packetcanceled = false;
    for (;;) {
        session::CPacketErase erase(&m_link.packet, m_strDstName);
        // A failed exchange ends the loop without a question; only a refusal by the host leads to
        // one. Here true from the owner's AskRetry means another round.
        if (!erase.Do(false) || erase.rc() == 0)
            break;
        const std::string text = FtxFormat(txt::kEraseFailed, {std::to_string(erase.rc()), m_strDstName});
        if (wasCanceled || !m_owner.AskRetry(text))
            break;
    }
    session::packetcanceled = wasCanceled;
    m_owner.CloseWaitBox();
}

void CTransferFile::ShowRemovalBox()
{
    std::vector<std::string> lines;
    // The line naming the target is left out after a cancel. The box stays open until the caller
    // closes it.
    if (!m_bCanceled && !m_owner.IsCanceled())
        lines.push_back(FtxFormat(txt::kRemoving, {m_strDstName}));
    lines.push_back(FtxText(txt::kErasing));
    m_owner.ShowWaitBox(FtxText(txt::kRemoveTitle), lines);
}

// ---- reports ------------------------------------------------------------------------------

uint16_t CTransferFile::ReportError(bool prompt, std::string *message)
{
    // A cancel returns before any text is built: message and m_wError keep their values, and no
    // prompt appears.
    if (m_bCanceled)
        return kResultCanceled;
    const uint16_t code = m_wError;
    const bool receiving = m_nDirection == kReceive;
    uint16_t result = receiving ? 6 : 2;
    int extra = receiving ? txt::kSendHint : txt::kReceiveHint;
    // Turns the detailed code into the result for the caller and picks a hint. Codes not listed
    // keep the defaults set above, which depend on the direction; an extra of 0 means no hint.
    switch (code) {
    case 0: case 4: case 5: case 11: case 22: result = 6, extra = txt::kSendHint; break;
    case 2: result = receiving ? 2 : 6, extra = receiving ? txt::kReceiveHint : txt::kSendHint; break;
    case ftxerr::kSkipped: result = 7, extra = 0; break;
    case ftxerr::kHostNotice: result = 4, extra = txt::kNoticeHint; break;
    case ftxerr::kNotNewer: result = 7, extra = txt::kNotNewerHint; break;
    case ftxerr::kEqual: result = 7, extra = txt::kEqualHint; break;
    case ftxerr::kExchange: result = ftxerr::kExchange, extra = 0; break;
    default: break;
    }
    // Not-newer and equal files share the text for skipped ones; only the hint tells them apart.
    const uint16_t shownCode = code == ftxerr::kNotNewer || code == ftxerr::kEqual ? ftxerr::kSkipped : code;
    // Codes below 117 are offsets from kErrorBase, and from 117 on the code is itself the text
    // number: 116 becomes kErrorBase + 116, while 117 stays 117.
    const int textNumber = shownCode == ftxerr::kSkipped ? txt::kSkipped
                           : shownCode < 117             ? txt::kErrorBase + shownCode
                                                         : shownCode;
    // Sizes as people read them, dates in the form of the user's locale.
    auto sizeText = [](uint64_t size) { return size ? FormatSize("bytes", size, 0, true) : std::string(); };
    auto dateText = [](int64_t date) {
        if (!date)
            return std::string();
        char buf[128];
        const time_t t = time_t(date);
        tm local{};
        localtime_r(&t, &local);
        // The locale's own date and time, as the user reads dates elsewhere; its year is the
        // locale's business.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
        std::strftime(buf, sizeof buf, "%c", &local);
#pragma GCC diagnostic pop
        return std::string(buf);
    };
    std::string text = FtxFormat(txt::kFileHeader, {m_strSrc, sizeText(m_srcsize), dateText(m_srcdate), m_strDst,
                                                    sizeText(m_dstsize), dateText(m_dstdate)});
    const std::string codeText = FtxText(textNumber);
    text += "\n" + codeText;
    if (extra != 0)
        text.append("\n").append(FtxText(extra));
    if (codeText.empty())
        text += FtxFormat(txt::kUnknownCode, {std::to_string(shownCode)});
    if (message)
        *message = text;
    // When ShowError returns true, the code is remembered and the next failure with the same shown
    // code brings no prompt. A different code prompts again and replaces it. Since shownCode is
    // compared, skipped, not-newer and equal files count as one.
    if (prompt && int(shownCode) != m_nNoPromptCode)
        m_nNoPromptCode = m_owner.ShowError(text, true) ? shownCode : 0;
    // This replaces the detailed code, so a second call would classify the result instead of the
    // original error.
    m_wError = result;
    return result;
}

// ---- free functions -------------------------------------------------------------------------

bool FtxCloseHostFile(const session::PacketProfile &profile, TransferOwner *owner, const std::string &hostName,
                      uint16_t &error, int64_t date, bool sendOnly, int32_t hostFile)
{
    // Without an owner the close runs silently, as OpenHostFile uses it for a refused file.
    if (owner) {
        owner->ResetCancel();
        owner->SetStatusText(txt::kErasing);
    }
    session::CPacketClose close(&profile, hostName, hostFile, uint32_t(date));
    if (!close.Do(sendOnly)) {
        error = ftxerr::kExchange;
        return false;
    }
    // A send-only close has no return code to check. On success error keeps its old value, so
    // callers should read it only after false.
    if (!sendOnly && close.rc() != 0) {
        error = uint16_t(close.rc());
        return false;
    }
    return true;
}

bool FtxGetHostFileInfo(const session::PacketProfile &profile, const std::string &hostName, uint16_t &error,
                        uint32_t &size, int64_t &date, uint8_t *type, int32_t hostFile)
{
    session::CPacketOpen open(&profile, hostName, hostFile);
    if (!open.Do(false)) {
        error = ftxerr::kExchange;
        return false;
    }
    if (open.rc() != 0) {
        error = uint16_t(open.rc());
        return false;
    }
    // The outputs are filled before the close, so they may hold new values even when this returns
    // false.
    const session::HostFileAnswer a = open.fileAnswer();
    size = a.size;
    date = ValidateTimeStamp(int32_t(a.dateTime));
    if (type)
        *type = a.type;
    // The file was opened only to ask about it. The close must complete as an exchange, but its
    // return code is not looked at.
    session::CPacketClose close(&profile, hostName, hostFile, 0);
    if (!close.Do(false)) {
        error = ftxerr::kExchange;
        return false;
    }
    return true;
}

} // namespace transfer
