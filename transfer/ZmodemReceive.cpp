// The receiver's side of ZMODEM: invitations, the session's headers, file data with its
// retry budget, and the end of the batch.
#include "transfer/CZmodem.h"

#include <algorithm>
#include <chrono>

#include <sys/stat.h>

namespace transfer {

using namespace zm;

namespace {

constexpr int kInvitations = 5;
constexpr int kInvitationsAfterHeader = 15;
constexpr int kDataRetries = 20;
constexpr int kCommandHeaderErrors = 20;
// The sender's "OO" answers our ZFIN within about the round trip its ZFIN took: waited for a
// few of those, at least this long and at most kOverAndOutMaxMs.
constexpr auto kOverAndOutMin = std::chrono::milliseconds(100);
constexpr int kOverAndOutMaxMs = 2000;
constexpr size_t kInfoMax = 1024;
// The published length is at most 1024, but lrzsz's sz -8 sends up to 8 KiB: taken as well.
// Longer ones are asked for again, and senders shrink after a few repeats at one position.
constexpr size_t kSubpacketMax = 8192;
constexpr size_t kAttentionMax = 32;
// A sender's header search restarts its wait with every byte; lrzsz's waits 60 s.
constexpr auto kKeepWaitingEvery = std::chrono::seconds(3);
// Positions are 32 bits: a file may hold at most this.
constexpr uint64_t kMaxPosition = 0xFFFFFFFFu;

// kFileBroken: the transfer broke off (the part stays for a resume); kFileFailed: the sender
// sent what it had no right to (the part goes).
enum FileResult { kFileDone = 0, kFileSkipped = 1, kFileFailed = -1, kFileBroken = -2 };

bool isEndOfData(int e) { return e == GOTCRCE || e == GOTCRCG || e == GOTCRCQ || e == GOTCRCW; }

} // namespace

CZmodem::ZReceive CZmodem::zmodemReceive()
{
    m_buffer.resize(std::max(kInfoMax, kSubpacketMax));
    m_nextInvite = ZRINIT;
    std::chrono::steady_clock::time_point invited;
    for (;;) {
        bool gotFile = false;
        // Invitations the sender let pass: a time-out, noise or a header out of place. The
        // budget grows once the sender has spoken in ZMODEM.
        int unanswered = 0;
        const auto waitStarted = std::chrono::steady_clock::now();
        auto budget = [this] { return m_wire.headerSeen ? kInvitationsAfterHeader : kInvitations; };
        while (!gotFile && unanswered < budget()) {
            invited = std::chrono::steady_clock::now();
            // Between files the sender may think for a long while: the user sees what is
            // waited for and how much longer.
            if (m_wire.headerSeen)
                waitingForSender("the next file", budget() - unanswered);
            if (m_nextInvite == ZRINIT) {
                uint8_t caps = CANFC32 | CANFDX | CANOVIO | (m_wire.escapeAll ? ESCCTL : 0);
                // Buffer length 0: the sender may stream without waiting for acknowledgements.
                m_wire.sendHexHeader(ZRINIT, flagsHeader(caps));
            } else {
                m_wire.sendHexHeader(m_nextInvite, positionHeader(0));
                m_nextInvite = ZRINIT;
            }
            bool answered = false;
            for (bool again = true; again && !gotFile;) {
                again = false;
                Header h{};
                size_t len = 0;
                int t = m_wire.readHeader(h, m_settings.receiveTimeoutMs);
                if (senderLeftDuringQuestion(t))
                    return ZReceive::Failed;
                m_longQuestion = false;
                if (m_wire.headerSeen)
                    m_progress.protocol(m_wire.rxCrc32 ? "ZMODEM/CRC32" : "ZMODEM/CRC16");
                switch (t) {
                case ZRQINIT:
                    // The sender asks again before our invitation reached it: it hears the next
                    // one, which costs nothing of the budget.
                    answered = true;
                    break;
                case ZSINIT: {
                    m_wire.escapeAll = (h[ZF0] & TESCCTL) != 0;
                    int e = m_wire.readData(m_buffer.data(), kInfoMax, len, m_settings.receiveTimeoutMs);
                    if (e == GOTCRCW) {
                        m_attention.assign(m_buffer.begin(),
                                           m_buffer.begin() + long(std::min(len, kAttentionMax)));
                        while (!m_attention.empty() && m_attention.back() == 0)
                            m_attention.pop_back();
                        m_wire.sendHexHeader(ZACK, positionHeader(1));
                    } else {
                        m_wire.sendHexHeader(ZNAK, positionHeader(0));
                    }
                    again = true;
                    break;
                }
                case ZFREECNT:
                    m_wire.sendHexHeader(ZACK, positionHeader(uint32_t(std::min(
                        IncomingFile::freeSpace(targetFolder()).value_or(kMaxPosition), kMaxPosition))));
                    again = true;
                    break;
                case ZCOMMAND:
                    return zmodemCommand() == 0 ? ZReceive::Done : ZReceive::Failed;
                case ZFILE: {
                    uint8_t conversion = h[ZF0], management = h[ZF1];
                    int e = m_wire.readData(m_buffer.data(), kInfoMax, len, m_settings.receiveTimeoutMs);
                    if (e != GOTCRCW) {
                        m_wire.sendHexHeader(ZNAK, positionHeader(0));
                        again = true;
                        break;
                    }
                    FileInfo info = parseFileInfo({m_buffer.data(), len});
                    int r = zmodemFile(info, conversion, management);
                    if (r < 0)
                        return ZReceive::Failed;
                    gotFile = true;
                    break;
                }
                case ZFIN:
                    acknowledgeEnd(std::chrono::steady_clock::now() - invited);
                    return ZReceive::Done;
                case ZCAN:
                case kStopped:
                case kCarrierLost: return ZReceive::Failed;
                case ZCOMPL: again = true; break;
                default: break; // time-out, noise and the rest: invite again
                }
            }
            if (!gotFile && !answered)
                ++unanswered;
        }
        if (!gotFile && m_wire.headerSeen)
            m_progress.message(MessageKind::Error, "The sender fell silent between files: no answer to " +
                                                       std::to_string(unanswered) + " invitations in " +
                                                       elapsedText(std::chrono::steady_clock::now() - waitStarted));
        if (!gotFile)
            return m_wire.headerSeen ? ZReceive::Failed : ZReceive::NotZmodem;
    }
}

bool CZmodem::keepSenderWaiting(bool zmodem)
{
    if (aborted())
        return false;
    // A NUL now and then: a ZMODEM sender's header search takes it as noise and waits anew,
    // and a host that reads the line as a keyboard again takes it for no key at all. An XMODEM
    // or YMODEM sender would take it for a wrong answer to its block.
    const auto now = std::chrono::steady_clock::now();
    if (zmodem && now - m_lastKeptWaiting >= kKeepWaitingEvery) {
        m_lastKeptWaiting = now;
        m_wire.put(0);
        m_wire.flush();
    }
    // What the sender says meanwhile stays unread for after the answer; only its cancel ends
    // the question.
    if (!m_wire.takeWaiting() || m_wire.cancelWaiting()) {
        m_senderGone = true;
        return false;
    }
    return true;
}

bool CZmodem::senderLeftDuringQuestion(int readResult)
{
    if (readResult != kTimeout || !m_longQuestion)
        return false;
    m_longQuestion = false;
    m_senderGone = true;
    m_progress.message(MessageKind::Error, "The sender did not answer after the question: it stopped waiting for it");
    return true;
}

int CZmodem::zmodemCommand()
{
    // Commands from the other side are never run: read it, answer "failed", and see the
    // session to its end.
    size_t len = 0;
    m_wire.readData(m_buffer.data(), kInfoMax, len, m_settings.receiveTimeoutMs);
    m_progress.message(MessageKind::Error, "Remote command refused");
    auto completed = std::chrono::steady_clock::now();
    for (int errors = 0; errors < kCommandHeaderErrors;) {
        completed = std::chrono::steady_clock::now();
        m_wire.sendHexHeader(ZCOMPL, positionHeader(0xFFFFFFFFu));
        Header h{};
        int t = m_wire.readHeader(h, m_settings.receiveTimeoutMs);
        if (t == ZFIN)
            break;
        if (t == kStopped || t == kCarrierLost || t == ZCAN)
            return -1;
        ++errors;
    }
    acknowledgeEnd(std::chrono::steady_clock::now() - completed);
    return 0;
}

std::string CZmodem::secondsText(int ms)
{
    return ms % 1000 ? std::to_string(ms) + " ms" : std::to_string(ms / 1000) + " s";
}

std::string CZmodem::elapsedText(std::chrono::steady_clock::duration d)
{
    const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(d).count() / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

void CZmodem::waitingForSender(const std::string &what, int triesLeft)
{
    m_progress.message(MessageKind::Status, "Waiting for the sender (" + what + "), " + std::to_string(triesLeft) +
                                                (triesLeft == 1 ? " try" : " tries") + " of " +
                                                secondsText(m_settings.receiveTimeoutMs) + " left");
}

std::string CZmodem::targetFolder() const { return m_settings.pcFolder.empty() ? std::string(".") : m_settings.pcFolder; }

void CZmodem::offerLeftoverParts()
{
    for (const LeftoverPart &part : IncomingFile::leftoverParts(targetFolder()))
        if (m_host.leftoverPart(part) == PartAnswer::Remove && !IncomingFile::removePart(part))
            m_progress.message(MessageKind::Error, "The kept part of " + part.name + " cannot be removed");
}

uint64_t CZmodem::lengthLimit(const FileInfo &info) const
{
    if (info.length)
        return *info.length;
    uint64_t limit = std::min(m_settings.unknownLengthMax, kMaxPosition);
    if (auto free = IncomingFile::freeSpace(targetFolder()))
        limit = std::min(limit, *free);
    return limit;
}

std::unique_ptr<IncomingFile> CZmodem::openIncoming(const FileInfo &info, bool zmodem, bool text, bool append,
                                                    int &refused)
{
    refused = 0;
    auto refuse = [&](const std::string &why) -> std::unique_ptr<IncomingFile> {
        m_progress.message(MessageKind::Error, "File \"" + info.name + "\" refused: " + why);
        refused = 1;
        return nullptr;
    };
    if (info.unreadable)
        return refuse("its length does not read");
    if (info.length && *info.length > kMaxPosition)
        return refuse("it holds 4 GiB or more, past what the protocol's positions reach");
    std::string why;
    std::optional<std::string> name = localFileName(info, !zmodem, why);
    if (!name)
        return refuse(why);
    const std::string folder = targetFolder();
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + *name;
    if (std::find(m_received.begin(), m_received.end(), path) != m_received.end())
        return refuse("its name " + *name + " is that of a file received before in this batch");
    struct stat st{};
    bool exists = ::stat(path.c_str(), &st) == 0;
    // Data to go after a file's end asks for that file to be there: it is no conflict.
    if (exists && !m_settings.replace && !append) {
        m_progress.message(MessageKind::Status, *name + ": exists, skipped");
        refused = 1;
        return nullptr;
    }
    // Only ZMODEM can ask for data from a position, and only a binary file's part is its data.
    std::unique_ptr<IncomingFile> file;
    if (zmodem && !text && !append && info.length)
        file = IncomingFile::resume(folder, *name, info.mtime, *info.length);
    IncomingOffer offer{*name, folder, info.length.value_or(ZmodemProgress::kUnknownLength),
                        info.mtime, exists, file ? file->received() : 0, append && exists,
                        [this, zmodem] { return keepSenderWaiting(zmodem); }};
    m_progress.message(MessageKind::Status, "Asking about " + *name + (zmodem ? "; the sender is kept waiting meanwhile"
                                                                             : "; the sender may give up meanwhile"));
    const auto asked = std::chrono::steady_clock::now();
    const OfferAnswer answer = m_host.approve(offer);
    // A sender left waiting longer than we would wait for it may have stopped waiting.
    m_longQuestion = std::chrono::steady_clock::now() - asked >= std::chrono::milliseconds(m_settings.receiveTimeoutMs);
    if ((answer != OfferAnswer::Accept || m_senderGone) && file)
        file->keepForResume();
    if (m_senderGone && !aborted()) {
        m_progress.message(MessageKind::Error, "The sender gave up while the question was open");
        refused = -1;
        return nullptr;
    }
    switch (answer) {
    case OfferAnswer::Accept: break;
    case OfferAnswer::Skip:
        m_progress.skipped(*name);
        refused = 1;
        return nullptr;
    case OfferAnswer::Cancel:
        Abort(-1);
        refused = -1;
        return nullptr;
    }
    if (file) {
        m_progress.message(MessageKind::Status,
                           *name + ": going on from the kept part at " + std::to_string(file->received()));
    } else {
        std::string error;
        file = append ? IncomingFile::appending(folder, *name, info.mtime, error)
                      : IncomingFile::create(folder, *name, text, info.mtime, error);
        if (!file) {
            m_progress.message(MessageKind::Error, error);
            refused = -1;
            return nullptr;
        }
    }
    file->setLimit(lengthLimit(info));
    ++m_filesReceived;
    const unsigned left = info.filesLeft ? unsigned(std::max(0, *info.filesLeft - 1)) : 0;
    const unsigned expected = info.filesLeft ? m_filesReceived + left : 0;
    m_progress.newFile(*name, info.length.value_or(ZmodemProgress::kUnknownLength), info.mtime,
                       m_filesReceived, expected);
    return file;
}

void CZmodem::reportOverrun(const IncomingFile &file, const FileInfo &info)
{
    m_progress.message(MessageKind::Error,
                       file.finalPath() + ": more than " + std::to_string(file.limit()) + " bytes arrive, " +
                           (info.length ? "the length the sender announced"
                                        : "the most a file of unknown length may take here"));
}

bool CZmodem::commitIncoming(IncomingFile &file, const FileInfo &info)
{
    std::string error;
    if (!file.commit(info.length, info.mtime, m_settings.replace, error)) {
        m_progress.message(MessageKind::Error, error);
        return false;
    }
    if (!file.finalPath().empty())
        m_received.push_back(file.finalPath());
    m_progress.fileDone(file.received());
    return true;
}

int CZmodem::zmodemFile(const FileInfo &info, uint8_t conversion, uint8_t management)
{
    if ((management & ZMMASK) == ZMNEW && info.hasNumbers) {
        std::string why;
        if (auto name = localFileName(info, false, why)) {
            struct stat st{};
            std::string path = targetFolder() + "/" + *name;
            if (::stat(path.c_str(), &st) == 0 && st.st_mtime >= info.mtime) {
                m_progress.message(MessageKind::Status, *name + ": not newer, skipped");
                m_progress.skipped(*name);
                m_nextInvite = ZSKIP;
                return kFileSkipped;
            }
        }
    }
    // Appended data is taken as it comes, as binary.
    const bool append = (management & ZMMASK) == ZMAPND;
    bool text = !append && conversion == ZCNL && m_settings.conversion != 0 && !modeHasFileType(info.mode);
    int refused = 0;
    auto file = openIncoming(info, true, text, append, refused);
    if (!file) {
        if (refused < 0)
            return kFileFailed;
        m_nextInvite = ZSKIP;
        return kFileSkipped;
    }
    int r = zmodemFileData(*file, info);
    if (r == kFileDone && !commitIncoming(*file, info)) {
        m_nextInvite = ZFERR;
        return kFileFailed;
    }
    if (r == kFileBroken)
        file->keepForResume();
    if (r == kFileSkipped)
        m_progress.skipped(info.name);
    return r;
}

int CZmodem::zmodemFileData(IncomingFile &file, const FileInfo &info)
{
    int budget = kDataRetries;
    auto budgetSince = std::chrono::steady_clock::now();
    bool askPosition = true;
    // False once the budget is spent, with the reason said; timedOut: nothing came at all.
    auto retry = [&](bool attention, bool timedOut = false) {
        if (attention)
            m_wire.sendAttention(m_attention);
        if (--budget >= 0) {
            if (timedOut)
                waitingForSender("data at " + std::to_string(file.received()), budget + 1);
            return true;
        }
        m_progress.message(MessageKind::Error,
                           (timedOut ? "The sender fell silent: nothing came after "
                                     : "The data did not arrive right after ") +
                               std::to_string(kDataRetries) + " requests" +
                           (timedOut ? " in " + elapsedText(std::chrono::steady_clock::now() - budgetSince) : ""));
        return false;
    };
    for (;;) {
        if (askPosition)
            m_wire.sendHexHeader(ZRPOS, positionHeader(uint32_t(file.received())));
        askPosition = true;
        Header h{};
        int t = m_wire.readHeader(h, m_settings.receiveTimeoutMs);
        if (senderLeftDuringQuestion(t))
            return kFileBroken;
        m_longQuestion = false;
        switch (t) {
        case ZDATA: {
            if (headerPosition(h) != uint32_t(file.received())) {
                if (!retry(true))
                    return kFileBroken;
                break;
            }
            for (;;) {
                size_t len = 0;
                int e = m_wire.readData(m_buffer.data(), kSubpacketMax, len, m_settings.receiveTimeoutMs);
                if (!isEndOfData(e)) {
                    if (e == ZCAN || e == kStopped || e == kCarrierLost)
                        return kFileBroken;
                    if (!retry(true, e == kTimeout))
                        return kFileBroken;
                    break; // ask for the position again
                }
                budget = kDataRetries;
                budgetSince = std::chrono::steady_clock::now();
                if (!file.fits(len)) {
                    reportOverrun(file, info);
                    return kFileFailed;
                }
                if (!file.write({m_buffer.data(), len})) {
                    m_progress.message(MessageKind::Error, file.finalPath() + ": write failed");
                    return kFileFailed;
                }
                m_progress.position(file.received());
                const Header at = positionHeader(uint32_t(file.received()));
                if (e == GOTCRCW) {
                    m_wire.sendHexHeader(ZACK, at);
                    m_wire.put(XON);
                    m_wire.flush();
                } else if (e == GOTCRCQ) {
                    m_wire.sendHexHeader(ZACK, at);
                }
                if (e == GOTCRCW || e == GOTCRCE) {
                    askPosition = false;
                    break;
                }
            }
            break;
        }
        case ZEOF:
            if (headerPosition(h) != uint32_t(file.received())) {
                // Data is still missing: the sender hears our ZRPOS or times out and asks again.
                budget = kDataRetries;
                budgetSince = std::chrono::steady_clock::now();
                askPosition = false;
                break;
            }
            return kFileDone;
        case ZSKIP: return kFileSkipped;
        case ZFILE: {
            // The sender missed our ZRPOS and offers the file again.
            size_t len = 0;
            m_wire.readData(m_buffer.data(), kInfoMax, len, m_settings.receiveTimeoutMs);
            if (!retry(false))
                return kFileBroken;
            break;
        }
        case ZCAN:
        case ZABORT:
        case ZFIN:
        case kStopped:
        case kCarrierLost:
            m_progress.message(MessageKind::Error, std::string("Receive failed: ") + std::string(frameName(t)));
            return kFileBroken;
        default: // a time-out, a garbled header, ZNAK and the like
            if (!retry(t == kError, t == kTimeout))
                return kFileBroken;
            break;
        }
    }
}

void CZmodem::acknowledgeEnd(std::chrono::steady_clock::duration roundTrip)
{
    // A sender that exits at once may flush its "OO" away with its tty (lrzsz does), so silence
    // ends the wait; a lost "OO" then costs a few round trips, not the longest wait.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(4 * roundTrip + kOverAndOutMin);
    const int waitMs = int(std::min<int64_t>({wait.count(), m_settings.receiveTimeoutMs, kOverAndOutMaxMs}));
    m_wire.purge();
    m_wire.sendHexHeader(ZFIN, positionHeader(0));
    for (;;) {
        int c = m_wire.readByte(waitMs);
        if (c == 'O') {
            m_wire.readByte(100);
            return;
        }
        if (c < 0)
            return;
    }
}

} // namespace transfer
