// Transfers inside the session's request packets: one numbered block per READ or WRITE on
// level-0 sessions, blocks by offset with READBLOCK and WRITEBLOCK above.
#include "transfer/CTransferFile.h"

#include "transfer/FtxStrings.h"
#include "transfer/SerialBlockStats.h"

#include "session/FileRequests.h"
#include "session/SessionShell.h"

#include <vector>

namespace transfer {

namespace {
// The data limit of one block packet. The loops below size their buffers by it and cap what they
// read or ask for, so a larger block needs both to change together.
constexpr size_t kBlock = session::kBlockDataMax;
}

// The query, stop and skip rules for an existing target; false when the file is skipped.
bool CTransferFile::AskExisting(bool offerResume)
{
    // A reference, not a copy: the answer is written into the owner's option word and is still
    // there after the return, where the later kMove test and the next file of the list read it.
    uint16_t &options = m_owner.optionsWord();
    if (options & opt::kQuery) {
        m_owner.SetStatusText(txt::kAskReplace);
        const FileFacts source{m_strSrc, m_srcsize, m_srcdate}, target{m_strDst, m_dstsize, m_dstdate};
        switch (m_owner.AskReplace(source, target, offerResume, m_bLastFile)) {
        case ReplaceAnswer::Replace: options = uint16_t((options | opt::kReplace) & ~opt::kResume); break;
        case ReplaceAnswer::Resume: options = uint16_t(options | opt::kResume); break;
        case ReplaceAnswer::Skip: options = uint16_t(options & ~(opt::kReplace | opt::kResume)); break;
        // A plain assignment, unlike the other answers: canceling drops the other options as well.
        case ReplaceAnswer::Cancel: options = opt::kCancelRest; break;
        }
    }
    if (options & opt::kStopOnExisting)
        options = opt::kCancelRest;
    return options & opt::kReplace;
}

// The false it returns says nothing about the transfer's outcome. Receive and Send ignore it and
// return true, so a skipped file is recognized by the code left in m_wError.
bool CTransferFile::Skip(uint16_t code)
{
    notify(XferNotice::Count, m_srcsize, 0);
    notify(XferNotice::Progress, 0, 0);
    m_owner.SetStatusText(txt::kSkipping);
    m_wError = code;
    return false;
}

bool CTransferFile::Receive()
{
    // Looked up before anything is opened. The size is clamped because m_dstsize has 32 bits; a 5
    // GiB target would otherwise show as 1 GiB in the question.
    const auto existing = StatLocal(m_strDstName);
    if (existing)
        m_dstsize = uint32_t(std::min<uint64_t>(existing->size, UINT32_MAX)), m_dstdate = existing->modified;
    if (!OpenHostFile(1))
        return false;
    if (existing && !AskExisting(false)) {
        uint16_t ignored = 0;
        FtxCloseHostFile(m_link.packet, &m_owner, m_strSrcName, ignored, 0, false, m_hHostFile);
        Skip(ftxerr::kSkipped);
        return true;
    }
    if (!OpenLocalTarget(false)) {
        // The host file is already open here, so it has to be closed before leaving. The close
        // reports into a local variable so that it cannot replace the error of the failed local
        // open.
        uint16_t ignored = 0;
        FtxCloseHostFile(m_link.packet, &m_owner, m_strSrcName, ignored, 0, false, m_hHostFile);
        return false;
    }
    // Set only when the skip and both opens are past, so leaving earlier does not set it for a
    // target this transfer never wrote to.
    m_bEraseOnError = true;
    notify(XferNotice::TotalSize, m_srcsize, 0);
    const bool looped = m_link.sessionLevel == 0 ? ReadLoop() : ReadBlockLoop();
    canceledNow();
    // The local file is not closed on this path: closing a received file gives it its target's
    // name, which an incomplete one must not get.
    if (!looped) {
        CloseHost(0);
        return false;
    }
    // The host side closes first, so a failure there returns before the received file takes its
    // target's name. Only after both closes may a move erase the source.
    if (!CloseHost(0) || !CloseLocal())
        return false;
    if (m_owner.optionsWord() & opt::kMove)
        EraseHost(m_strSrcName);
    SetFileDate(m_strDstName, m_srcdate);
    m_owner.SetStatusText(txt::kDone);
    return true;
}

bool CTransferFile::ReadLoop()
{
    uint32_t remaining = m_srcsize;
    int16_t block = 0;
    // Twice a block, so that translated text may grow to double its raw length.
    std::vector<uint8_t> out(2 * kBlock);
    session::CPacketRead read(&m_link.packet);
    while (remaining > 0) {
        if (!ReportProgress(m_srcsize - remaining))
            return false;
        read.setBlock(block);
        if (!DoWithRetry(read))
            return false;
        const auto a = read.readAnswer();
        // An empty answer would leave `remaining` unchanged and the loop would not advance; one
        // longer than `remaining` would wrap the unsigned subtraction below.
        if (!a || a->rc != 0 || a->block != block || a->data.size() > remaining || a->data.empty())
            return false;
        std::span<const uint8_t> data = a->data;
        if (m_translate != TranslateMode::None)
            data = {out.data(), TranslateHostBuffer(a->data, out.data(), m_translate)};
        if (!m_file.write(data)) {
            m_wError = m_file.error();
            return false;
        }
        // Counted in raw host bytes, as m_srcsize is, and not in the translated bytes written.
        remaining -= uint32_t(a->data.size());
        ++block;
    }
    return ReportProgress(m_srcsize);
}

bool CTransferFile::ReadBlockLoop()
{
    uint32_t position = 0;
    int16_t block = 0;
    // On a serial line one request covers the whole file and the following blocks are only waited
    // for (`send` false); elsewhere each block is requested by itself.
    uint32_t wanted = m_link.serialLine ? m_srcsize : uint32_t(kBlock);
    bool send = true;
    std::vector<uint8_t> out(2 * kBlock);
    session::CPacketReadBlock read(&m_link.packet);
    while (position < m_srcsize) {
        if (!ReportProgress(position))
            return false;
        read.setBlockRequest(block, position, wanted);
        bool got = false;
        for (;;) {
            if ((got = read.Do(send, false)) || !send || AskRetry())
                break;
        }
        // A failed request ends the transfer, but a failed wait only ends the stream. With 4000 of
        // 10000 bytes written, the next pass requests 6000 from offset 4000.
        if (!got) {
            if (send)
                return false;
            // The stream broke off: ask for the rest.
            wanted = m_srcsize - position;
            send = true;
            continue;
        }
        const auto a = read.readAnswer();
        if (!a)
            return false;
        if (a->data.size() < wanted && a->nextLength != 0)
            wanted = std::min(a->nextLength, uint32_t(kBlock));
        // A block from another offset is dropped unwritten. Neither position nor block number
        // moves, so the next request asks for the same place again.
        if (a->offset != position) {
            wanted = m_link.serialLine ? m_srcsize - position : uint32_t(kBlock);
            send = true;
            continue;
        }
        if (a->data.empty() || a->data.size() > m_srcsize - position)
            return false;
        if (m_link.serialLine)
            send = false;
        std::span<const uint8_t> data = a->data;
        if (m_translate != TranslateMode::None)
            data = {out.data(), TranslateHostBuffer(a->data, out.data(), m_translate)};
        if (!m_file.write(data)) {
            m_wError = m_file.error();
            return false;
        }
        position += uint32_t(a->data.size());
        ++block;
    }
    return ReportProgress(position);
}

bool CTransferFile::Send()
{
    if (!LocalSourceInfo())
        return false;
    m_dstsize = 0, m_dstdate = 0;
    const bool exists = OpenHostFile(4);
    // The open in mode 4 only finds out whether a target exists, and its failure is the normal
    // case for a new file. Its error is cleared because FinishSend keeps a code that is already
    // set.
    m_wError = 0;
    if (exists && !AskExisting(false)) {
        Skip(ftxerr::kSkipped);
        return true;
    }
    // The write loops count translated bytes, so m_srcsize must be the translated length. If 3 of
    // 100 bytes are dropped it becomes 97; left at 100, the loop would meet the end of the file at
    // 97 and fail. A skipped file is not scanned.
    if (m_translate != TranslateMode::None && m_bNeed2ComputeLen) {
        const Scan s = ComputeSendLength(m_strSrcName, 0);
        if (!s.ok)
            return false;
        m_srcsize = s.length;
        m_bNeed2ComputeLen = false;
    }
    // Opened before the host target, so a source that cannot be read stops the send before the
    // target is opened in mode 2.
    if (!OpenLocalSource())
        return false;
    if (!OpenHostFile(2)) {
        CloseLocal();
        return false;
    }
    notify(XferNotice::TotalSize, m_srcsize, 0);
    m_bEraseOnError = true;
    return FinishSend(m_link.sessionLevel == 0 ? WriteLoop() : WriteBlockLoop());
}

bool CTransferFile::WriteLoop()
{
    uint32_t position = 0;
    int16_t block = 0;
    m_nTranslState = false;
    std::vector<uint8_t> out(kBlock);
    session::CPacketWrite write(&m_link.packet);
    while (position < m_srcsize) {
        if (!ReportProgress(position))
            return false;
        const long n = readForHost(out.data(), std::min<size_t>(kBlock, m_srcsize - position));
        // Zero is a failure too: the source ended before m_srcsize bytes. It sets no code here,
        // and FinishSend then supplies kExchange.
        if (n <= 0)
            return false;
        write.setBlock(block, {out.data(), size_t(n)});
        if (!DoWithRetry(write))
            return (void)(m_wError = ftxerr::kExchange), false;
        if (write.rc() != 0)
            return (void)(m_wError = uint16_t(write.rc())), false;
        if (write.block() != block)
            return (void)(m_wError = ftxerr::kBlockNumber), false;
        position += uint32_t(n);
        ++block;
    }
    return ReportProgress(position);
}

bool CTransferFile::WriteBlockLoop()
{
    // `position` counts bytes taken from the source and ends the loop; `hostOffset` follows the
    // count the host reports. If 1000 bytes are sent and 1020 reported, the next block goes to
    // offset 1020 while progress shows 1000.
    uint32_t position = 0, hostOffset = 0;
    int16_t block = 0;
    m_nTranslState = false;
    size_t blockSize = kBlock;
    // The line's statistics may only make blocks smaller, since the buffer holds kBlock bytes.
    if (m_link.serialLine && m_link.stats)
        blockSize = std::min<size_t>(kBlock, m_link.stats->ComputeBlockSize());
    std::vector<uint8_t> out(kBlock);
    session::CPacketWriteBlock write(&m_link.packet);
    while (position < m_srcsize) {
        if (!ReportProgress(position))
            return false;
        const long n = readForHost(out.data(), std::min<size_t>(blockSize, m_srcsize - position));
        if (n <= 0)
            return false;
        write.setBlockRequest(block, hostOffset, {out.data(), size_t(n)});
        if (!DoWithRetry(write))
            return (void)(m_wError = ftxerr::kExchange), false;
        if (write.rc() != 0)
            return (void)(m_wError = uint16_t(write.rc())), false;
        position += uint32_t(n);
        hostOffset += uint32_t(write.written());
        ++block;
    }
    return ReportProgress(position);
}

long CTransferFile::readForHost(uint8_t *out, size_t room)
{
    // Translation only ever drops bytes, so `room` raw bytes never give more than `room`.
    std::vector<uint8_t> raw(room);
    for (;;) {
        const long got = m_file.read(raw);
        if (got < 0) {
            m_wError = m_file.error();
            return -1;
        }
        if (got == 0)
            return 0;
        if (m_translate == TranslateMode::None) {
            std::copy_n(raw.begin(), size_t(got), out);
            return got;
        }
        // When translation drops everything that was read, the loop reads again, because returning
        // 0 would tell the caller that the file has ended.
        if (const size_t n = translateToHost({raw.data(), size_t(got)}, out, room))
            return long(n);
    }
}

// After a send's loop, either way: the host file closed with the source's date, the local one
// closed, and a move removes the source.
bool CTransferFile::FinishSend(bool looped)
{
    canceledNow();
    if (!looped) {
        // A more exact code from the loop is kept, and a cancel is not turned into an exchange
        // error.
        if (m_wError == 0 && !m_bCanceled)
            m_wError = ftxerr::kExchange;
        CloseHost(m_srcdate);
        CloseLocal();
        return false;
    }
    if (!CloseHost(m_srcdate)) {
        CloseLocal();
        return false;
    }
    if (!CloseLocal())
        return false;
    // Reached only after both closes succeeded, so a failed send keeps its source.
    if (m_owner.optionsWord() & opt::kMove)
        std::filesystem::remove(m_strSrcName);
    m_owner.SetStatusText(txt::kDone);
    return true;
}

} // namespace transfer
